# The main controller's services that hold no screen: the groups' document
# tags, recent items, local data cleaner, the device preferences (AI
# signals, workflow, timer sounds), the saved tabs, sink and signals, and
# the AI effect registry.
add_library(dravel_state_services STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ai_effect_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/group_document_tags_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_signals_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_preference_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recent_items.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ai_signal_prefs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workflow_zen_prefs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timer_sound_prefs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_workspace_tabs_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_account_data_cleaner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_ai_signal_notifications.cpp
)
target_include_directories(dravel_state_services PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(dravel_state_services PUBLIC dravel_data dravel_platform)

# The start-up factory of the main window's controller.
add_library(dravel_startup STATIC
  ${CMAKE_CURRENT_LIST_DIR}/create_dravel_controller.cpp
)
target_link_libraries(dravel_startup PUBLIC dravel_state)
