# The layers of the code as CMake targets.

# lumora_autogen_follows_sources(<target>)
#
# Sources come from globs: a file added to a folder reaches the target's list when the
# build re-runs CMake, but moc and uic would not look at it until their step runs again
# for some other reason. When the list has changed since the last configuration, the
# step's time stamp is removed, so the build runs it again.
function(lumora_autogen_follows_sources target)
  get_target_property(sources ${target} SOURCES)
  string(SHA1 digest "${sources}")
  set(record "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.sources")
  set(recorded "")
  if(EXISTS "${record}")
    file(READ "${record}" recorded)
  endif()
  if(NOT recorded STREQUAL digest)
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    file(WRITE "${record}" "${digest}")
  endif()
endfunction()

# lumora_add_layer(<name> <folder> [ONLY <regex>] [EXCLUDE <regex>]
#                  [LIBS <public libs...>] [PRIVATE_LIBS <libs...>]
#                  [INTERFACE_LIBS <libs...>])
#
# One static library from every .cpp, .h and .ui file under <folder> (ONLY keeps the
# matching paths, EXCLUDE drops them). Its folder is its public include folder, so a
# library sees the headers of the libraries it links and no others; its .ui files are
# found there.
function(lumora_add_layer name folder)
  cmake_parse_arguments(L "" "ONLY;EXCLUDE" "LIBS;PRIVATE_LIBS;INTERFACE_LIBS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/${folder})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui)
  if(L_ONLY)
    list(FILTER sources INCLUDE REGEX "${L_ONLY}")
  endif()
  if(L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${L_EXCLUDE}")
  endif()
  add_library(${name} STATIC ${sources})
  lumora_autogen_follows_sources(${name})
  target_include_directories(${name} PUBLIC ${dir})
  set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS ${dir})
  target_link_libraries(${name} PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE_LIBS} INTERFACE ${L_INTERFACE_LIBS})
endfunction()

# lumora_forbid_links(<target> <forbidden targets...>)
#
# Stops the configuration when <target> links any of the forbidden targets, directly or
# through what it links (public and private dependencies alike).
function(lumora_forbid_links target)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    set(linked "")
    get_target_property(imported ${current} IMPORTED)
    get_target_property(type ${current} TYPE)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND linked ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND linked ${interface})
    endif()
    foreach(item IN LISTS linked)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      if(item IN_LIST ARGN)
        message(FATAL_ERROR "${target} must not link ${item} (reached through ${current})")
      endif()
      if(TARGET ${item})
        list(APPEND pending ${item})
      endif()
    endforeach()
  endwhile()
endfunction()
