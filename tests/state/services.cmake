dravel_test(state_ai_effects_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ai_effect_registry_test.cpp
  LIBS dravel_state_services dravel_test_support)
dravel_test(state_task_signals_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/task_signals_controller_test.cpp
  LIBS dravel_state_services dravel_test_support)
dravel_test(state_device_files_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_preferences_test.cpp
  LIBS dravel_state_services dravel_test_support)
dravel_test(state_doc_tags_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/group_document_tags_controller_test.cpp
  LIBS dravel_state_services dravel_test_support)
dravel_test(state_controller_capabilities_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/controller_capabilities_test.cpp
  LIBS dravel_state dravel_test_support)
dravel_test(state_controller_preferences_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/controller_preferences_test.cpp
  LIBS dravel_state dravel_test_support)
dravel_test(state_create_controller_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/create_dravel_controller_test.cpp
  LIBS dravel_startup dravel_test_support)
dravel_test(state_workspace_tabs_store_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_workspace_tabs_store_test.cpp
  LIBS dravel_state_services dravel_test_support)
dravel_test(state_controller_statuses_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/controller_statuses_test.cpp
  LIBS dravel_state dravel_test_support)
dravel_test(state_controller_notes_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/controller_notes_test.cpp
  LIBS dravel_state dravel_test_support)
dravel_test(state_controller_workflow_list_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/controller_workflow_list_test.cpp
  LIBS dravel_state dravel_test_support)
