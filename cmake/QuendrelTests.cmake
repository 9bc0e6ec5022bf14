# quendrel_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LOCKS <resources...>])
#
# A GoogleTest executable registered as one CTest test. In the Windows build
# CTest runs it through the Wine wrapper (the cross-compiling emulator).
# LOCKS serialises tests that share the X display, the clipboard or the
# audio capture file.
function(quendrel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LOCKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} gtest gmock gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  # A crash on one of Wine's own threads (the wave driver's, for one) can end
  # the process with exit code 0: its report fails the test all the same.
  set_tests_properties(${name} PROPERTIES TIMEOUT 300
    FAIL_REGULAR_EXPRESSION "Unhandled exception: |Unhandled page fault")
  if(ARG_LOCKS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${ARG_LOCKS}")
  endif()
endfunction()
