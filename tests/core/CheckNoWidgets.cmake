# Fails when EXECUTABLE needs Qt Widgets; ldd must list Qt Gui, so an empty or failed
# listing cannot pass.
execute_process(COMMAND ldd ${EXECUTABLE} OUTPUT_VARIABLE libraries RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT libraries MATCHES "libQt6Gui")
  message(FATAL_ERROR "cannot list the libraries of ${EXECUTABLE}:\n${libraries}")
endif()
if(libraries MATCHES "libQt6Widgets")
  message(FATAL_ERROR "${EXECUTABLE} needs Qt Widgets:\n${libraries}")
endif()
