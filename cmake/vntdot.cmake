# vntdot_add_test(NAME SOURCES... LIBS...) builds one GoogleTest binary and
# registers every test in it with CTest. Tests run in their own build folder
# with the data directory on the kernel-file search path. Tests that share a
# working directory share its scratch files (configuration files, drawings),
# so CTest runs them one at a time; different folders still run in parallel.
find_package(GTest QUIET)

function(vntdot_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VNTDOT_TEST_DATA_DIR="${VNTDOT_DATA_DIR}"
    VNTDOT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "VNTDOT_HOME=${VNTDOT_DATA_DIR}"
               RESOURCE_LOCK "${CMAKE_CURRENT_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()
