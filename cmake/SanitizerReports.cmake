# cmake -DMODE=clear|check -DDIR=<folder> -P SanitizerReports.cmake
# clear: empties the folder the sanitizers write their reports to.
# check: prints every report there and fails when there is one.
if(MODE STREQUAL "clear")
  file(REMOVE_RECURSE ${DIR})
  file(MAKE_DIRECTORY ${DIR})
  return()
endif()
file(GLOB reports ${DIR}/*)
if(NOT reports)
  message(STATUS "no sanitizer reports in ${DIR}")
  return()
endif()
foreach(r ${reports})
  file(READ ${r} text)
  message("==== ${r}\n${text}")
endforeach()
list(LENGTH reports n)
message(FATAL_ERROR "${n} sanitizer report(s) in ${DIR}")
