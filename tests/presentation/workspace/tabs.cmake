dravel_test(presentation_workspace_tabs_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/workspace_tabs_test.cpp ${CMAKE_CURRENT_LIST_DIR}/workspace_tabs_binding_test.cpp
  LIBS dravel_workspace_tabs dravel_test_support Qt6::Test)
