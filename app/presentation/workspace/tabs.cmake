# The workspace screen's row of tabs: the model, its per-account file, the
# binding to the signed-in account and the view state kept per tab.
add_library(dravel_workspace_tabs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/workspace_tabs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workspace_tabs_binding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view_snapshot.cpp
)
target_include_directories(dravel_workspace_tabs PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(dravel_workspace_tabs PUBLIC dravel_state Qt6::Core QCoro6::Core)
