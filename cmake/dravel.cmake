# dravel_test(<name> [WIDGETS] SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; every test case is registered with ctest and
# labelled with its folder under tests/ ("models", "data/queue"), so
# `ctest -L` can run one area. WIDGETS runs it under a QApplication instead
# of a QCoreApplication. Tests run offscreen in TZ=UTC, or in the zone that
# DRAVEL_TEST_TZ names when ctest starts (`DRAVEL_TEST_TZ=America/Bogota ctest`).
include(GoogleTest)
function(dravel_test name)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_WIDGETS)
    set(main dravel_widget_test_main)
  else()
    set(main dravel_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${main} GTest::gtest GTest::gmock)
  file(RELATIVE_PATH area "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  # By the top folder ("presentation", "ui"), for targets that build the test
  # programs of a few areas without their screenshot programs.
  string(REGEX REPLACE "/.*" "" top "${area}")
  set_property(GLOBAL APPEND PROPERTY DRAVEL_TESTS_${top} ${name})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${name}_TESTS
    PROPERTIES LABELS "${area}")
  # The environment is set when ctest reads the discovered tests, not through
  # PROPERTIES, which splits a list value into separate arguments. The zone is
  # UTC unless DRAVEL_TEST_TZ names another one for this run of ctest.
  set(environment "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
  file(CONFIGURE OUTPUT "${environment}" @ONLY CONTENT [==[
if(@name@_TESTS)
  set(dravel_test_zone "UTC")
  if(NOT "$ENV{DRAVEL_TEST_TZ}" STREQUAL "")
    set(dravel_test_zone "$ENV{DRAVEL_TEST_TZ}")
  endif()
  set_tests_properties(${@name@_TESTS}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=${dravel_test_zone}")
endif()
]==])
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${environment}")
endfunction()

# dravel_web_view_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program with a real web view, registered as one ctest test
# that runs under `xvfb-run -a` on the xcb platform, alone (RUN_SERIAL: the
# web engine's processes are heavy), labelled with its folder and "webview".
function(dravel_web_view_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} dravel_web_view_test_main GTest::gtest GTest::gmock)
  file(RELATIVE_PATH area "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  find_program(DRAVEL_XVFB_RUN xvfb-run REQUIRED)
  add_test(NAME ${name}
    COMMAND ${DRAVEL_XVFB_RUN} -a -s "-screen 0 1400x900x24" $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    LABELS "${area};webview"
    RUN_SERIAL TRUE
    TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=xcb")
endfunction()

# dravel_bench(<name> SOURCES <files...> LIBS <targets...>)
function(dravel_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# dravel_module(<target> OUTPUT <name> ENTRY <symbol> SOURCES <files...> LIBS <targets...>)
# A part the application loads on first use (SharedModule): built into the
# runner's data folder as <name>, beside the application library, with its
# own copies of the static libraries it needs and nothing exported but its
# entry point. The global property DRAVEL_MODULES lists them all.
function(dravel_module target)
  cmake_parse_arguments(ARG "" "OUTPUT;ENTRY" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${ARG_OUTPUT} CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON
                                             LIBRARY_OUTPUT_DIRECTORY "${DRAVEL_RUNNER_OUTPUT_DIR}/data")
  if(NOT WIN32)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
    file(WRITE "${script}" "{ global: ${ARG_ENTRY}; local: *; };\n")
    target_link_options(${target} PRIVATE "LINKER:--exclude-libs,ALL" "LINKER:--no-undefined"
                                          "LINKER:--version-script=${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
  endif()
  set_property(GLOBAL APPEND PROPERTY DRAVEL_MODULES ${target})
endfunction()
