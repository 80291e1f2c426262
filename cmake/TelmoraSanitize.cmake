# TELMORA_SANITIZE=ON compiles and links every target of the project with AddressSanitizer and
# UndefinedBehaviorSanitizer; undefined behaviour ends the process like a memory error does.
#
# Every process a test starts (the test program, the server it launches, the client program) writes its
# sanitizer reports to <build>/sanitizer/ instead of standard error, because a child's standard error is
# read by the test and only shown when the test fails. The ctest fixture "sanitizer" empties that folder
# before the tests and fails afterwards when a report is there, printing it.
option(TELMORA_SANITIZE "Build every target with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(TELMORA_TEST_ENVIRONMENT QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8)

if(TELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  set(TELMORA_SANITIZER_REPORTS ${PROJECT_BINARY_DIR}/sanitizer)
  set(_common log_path=${TELMORA_SANITIZER_REPORTS}/report:log_exe_name=1)
  # Prepended, so options already in the caller's environment win
  # (ASAN_OPTIONS=fast_unwind_on_malloc=0 ctest -R ... for full stacks through Qt).
  set(TELMORA_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=string_prepend:${_common}:detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1:"
    "UBSAN_OPTIONS=string_prepend:${_common}:print_stacktrace=1:halt_on_error=1:"
    "LSAN_OPTIONS=string_prepend:suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0:")
endif()

# Environment (and, when sanitized, the report fixture) of one ctest test.
function(telmora_test_properties test)
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${TELMORA_TEST_ENVIRONMENT}")
  if(TELMORA_SANITIZE)
    set_tests_properties(${test} PROPERTIES ENVIRONMENT_MODIFICATION "${TELMORA_SANITIZER_ENVIRONMENT}")
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED sanitizer)
  endif()
endfunction()

# The setup and cleanup tests of the "sanitizer" fixture; called once, where testing is enabled.
function(telmora_add_sanitizer_fixture)
  if(NOT TELMORA_SANITIZE)
    return()
  endif()
  set(script ${PROJECT_SOURCE_DIR}/cmake/SanitizerReports.cmake)
  add_test(NAME sanitizer/clear
    COMMAND ${CMAKE_COMMAND} -DMODE=clear -DDIR=${TELMORA_SANITIZER_REPORTS} -P ${script})
  add_test(NAME sanitizer/reports
    COMMAND ${CMAKE_COMMAND} -DMODE=check -DDIR=${TELMORA_SANITIZER_REPORTS} -P ${script})
  set_tests_properties(sanitizer/clear PROPERTIES FIXTURES_SETUP sanitizer LABELS sanitizer)
  set_tests_properties(sanitizer/reports PROPERTIES FIXTURES_CLEANUP sanitizer LABELS sanitizer)
endfunction()
