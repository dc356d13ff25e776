# vntdot_add_test(NAME SOURCES... LIBS...) builds one GoogleTest binary and
# registers every test in it with CTest. Tests run in their own build folder
# with the data directory on the kernel-file search path. Tests that share a
# working directory share its scratch files (configuration files, drawings),
# so CTest runs them one at a time; different folders still run in parallel.
# With PARALLEL (tests that each work in a scratch directory of their own)
# they run side by side. LABEL adds a CTest label (ctest -L / -LE).
find_package(GTest QUIET)

function(vntdot_add_test name)
  cmake_parse_arguments(T "PARALLEL" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VNTDOT_TEST_DATA_DIR="${VNTDOT_DATA_DIR}"
    VNTDOT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(lock RESOURCE_LOCK "${CMAKE_CURRENT_BINARY_DIR}")
  if(T_PARALLEL)
    set(lock "")
  endif()
  set(label "")
  if(T_LABEL)
    set(label LABELS ${T_LABEL})
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "VNTDOT_HOME=${VNTDOT_DATA_DIR}" ${lock} ${label}
    DISCOVERY_TIMEOUT 60)
endfunction()

# vntdot_add_fuzzer(NAME SOURCES... LIBS...) builds one libFuzzer target in
# the fuzz build (VNTDOT_FUZZ, clang), where every library is compiled with
# AddressSanitizer, UBSan and the fuzzer's coverage; scripts/run-fuzz.sh
# builds and runs them.
function(vntdot_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
