include(GoogleTest)

# qev_add_module(<name> SOURCES ... [LIBS ...] [OUTPUT_DIR dir])
#
# A module that the kernel (or a test) loads at run time: a shared object named
# <name>.so with no "lib" prefix, hidden symbols, and RUNPATH $ORIGIN. Only the
# declarations marked QEV_EXPORT (entry points, classes that cross modules) are seen.
function(qev_add_module name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
  if(ARG_OUTPUT_DIR)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR})
  endif()
  # Undefined symbols are an error at link time, not at dlopen time.
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--enable-new-dtags)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# qev_add_test(<name> SOURCES ... [LIBS ...])
#
# A GoogleTest executable whose cases CTest runs one by one.
function(qev_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# qev_add_bench(<name> SOURCES ... [LIBS ...])
function(qev_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
