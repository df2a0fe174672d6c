# Installing Lumora as a desktop application (cmake --install, make install, make deb):
# the program, its desktop entry and AppStream file with the readable photo types filled
# in from the file-type table, the MIME types of its own for the photo types the shared
# MIME database lacks, and the application icon as SVG and PNG sizes in hicolor.
include(GNUInstallDirs)

set(LUMORA_APP_ID com.tessivo.Lumora)
set(LUMORA_ICON_SIZES 16 24 32 48 64 128 256 512)
set(desktop_source ${PROJECT_SOURCE_DIR}/resources/desktop)
set(desktop_build ${PROJECT_BINARY_DIR}/desktop)

# The AppStream template with the version (its MIME-type line kept for the next step);
# then both templates with the MIME types.
set(LUMORA_MIME_TYPE "@MIME_TYPE@")
configure_file(${desktop_source}/${LUMORA_APP_ID}.metainfo.xml.in
               ${desktop_build}/${LUMORA_APP_ID}.metainfo.xml.in @ONLY)
# Our MIME types, where the MIME database reads them (LUMORA_MIME_DIRS) for the step below
# as it will once installed (share/mime/packages).
set(mime_package ${desktop_build}/share/mime/packages/${LUMORA_APP_ID}.xml)
configure_file(${desktop_source}/${LUMORA_APP_ID}.mime.xml ${mime_package} COPYONLY)
set(desktop_outputs)
foreach(pair "${desktop_source}/${LUMORA_APP_ID}.desktop.in|${LUMORA_APP_ID}.desktop"
             "${desktop_build}/${LUMORA_APP_ID}.metainfo.xml.in|${LUMORA_APP_ID}.metainfo.xml")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 template)
  list(GET pair 1 name)
  add_custom_command(OUTPUT ${desktop_build}/${name}
    COMMAND ${LUMORA_TOOL_ENV} ${LUMORA_MIME_DIRS}
            $<TARGET_FILE:lumora-mimetypes> ${template} ${desktop_build}/${name}
    DEPENDS lumora-mimetypes ${template} ${mime_package}
    COMMENT "Writing ${name}"
    VERBATIM)
  list(APPEND desktop_outputs ${desktop_build}/${name})
endforeach()

set(icon_svg ${PROJECT_SOURCE_DIR}/resources/Lumora.svg)
foreach(size ${LUMORA_ICON_SIZES})
  set(png ${desktop_build}/icons/${size}x${size}/${LUMORA_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${desktop_build}/icons/${size}x${size}
    COMMAND ${LUMORA_TOOL_ENV}
            $<TARGET_FILE:lumora-iconpng> ${icon_svg} ${size} ${png}
    DEPENDS lumora-iconpng ${icon_svg}
    VERBATIM)
  list(APPEND desktop_outputs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(lumora_desktop_files ALL DEPENDS ${desktop_outputs})

install(TARGETS lumora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The codecs module, where the programs look for it (LMCodecModule).
install(TARGETS lumora_codecs LIBRARY DESTINATION ${LUMORA_CODECS_INSTALL_DIR})
install(FILES ${desktop_build}/${LUMORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_build}/${LUMORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The Debian package's MIME database takes it in by shared-mime-info's trigger.
install(FILES ${mime_package} DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${LUMORA_APP_ID}.svg)
install(FILES ${PROJECT_SOURCE_DIR}/resources/copyright.txt DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/lumora RENAME copyright)

# The Debian package (make deb): the libraries' packages found by dpkg-shlibdeps, and
# what is loaded at run time rather than linked.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumora)
set(CPACK_PACKAGE_VENDOR Tessivo)
set(CPACK_PACKAGE_CONTACT "Tessivo <support@tessivo.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Stamp text and picture watermarks onto photos in batches")
set(CPACK_PACKAGE_INSTALL_DIRECTORY lumora)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.tessivo.com/lumora)
# The long description; the summary above is its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tessivo Lumora puts a name, a copyright line or a logo on a whole series of
photos at once: dress one photo with watermarks, copy them onto every other photo
scaled to each, and save the results as new files.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plugins: the TIFF and ICNS readers, the platform plugins beyond xcb; the fonts the
# texts default to.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins, qt6-qpa-plugins, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
include(CPack)
