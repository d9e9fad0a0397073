# Lists the tests of every binary in BINARIES and fails when a parameter is shown by its bytes.
foreach(binary IN LISTS BINARIES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null
                          ${binary} --gtest_list_tests
                  OUTPUT_VARIABLE listed RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${binary} --gtest_list_tests failed: ${status}")
  endif()
  string(REGEX MATCHALL "[^\n]*-byte object[^\n]*" unreadable "${listed}")
  if(unreadable)
    list(JOIN unreadable "\n" lines)
    message(FATAL_ERROR "${binary} lists parameters as memory bytes; give their type a PrintTo:\n${lines}")
  endif()
endforeach()
