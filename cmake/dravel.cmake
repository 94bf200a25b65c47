# dravel_test(<name> [WIDGETS] SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; every test case is registered with ctest and
# labelled with its folder under tests/ ("models", "data/queue"), so
# `ctest -L` can run one area. WIDGETS runs it under a QApplication instead
# of a QCoreApplication.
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
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${area}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC")
endfunction()

# dravel_bench(<name> SOURCES <files...> LIBS <targets...>)
function(dravel_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
