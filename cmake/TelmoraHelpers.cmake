include(${CMAKE_CURRENT_LIST_DIR}/TelmoraSanitize.cmake)

# Common compile settings for every project target.
function(telmora_target_defaults target)
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS
    QT_DISABLE_DEPRECATED_UP_TO=0x060000)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Sources of a folder (not recursive into its tests), picked up on every configure.
function(telmora_glob_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# One test program per tst_*.cpp file; LIBS are linked, LABELS set for ctest -L.
function(telmora_add_test file)
  cmake_parse_arguments(T "" "" "LIBS;LABELS" ${ARGN})
  get_filename_component(name ${file} NAME_WE)
  get_filename_component(dir ${file} DIRECTORY)
  get_filename_component(group ${dir} NAME)
  set(target ${group}_${name})
  file(GLOB _support CONFIGURE_DEPENDS ${dir}/support/*.cpp ${dir}/support/*.h)
  add_executable(${target} ${file} ${_support})
  target_link_libraries(${target} PRIVATE tm_testsupport)
  telmora_target_defaults(${target})
  target_link_libraries(${target} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    TELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TELMORA_SERVER_BIN="$<TARGET_FILE:telmora-server>")
  if("tm_server" IN_LIST T_LIBS)
    add_dependencies(${target} telmora-server)
  endif()
  add_test(NAME ${group}/${name} COMMAND ${target})
  telmora_test_properties(${group}/${name})
  set_tests_properties(${group}/${name} PROPERTIES TIMEOUT 600 LABELS "${group};${T_LABELS}")
endfunction()
