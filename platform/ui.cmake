# The UI classes (platform/ui/*.h: TApplication, TForm, the controls, TTimer,
# TTrayIcon, menus, image list) over Qt Widgets, the message box presenter and the
# end of the session (signals through a self-pipe). The headers carry no Qt type.
# The platform-free part (platform/ui/*.cpp) compiles without Qt's headers, so that
# it stays free of them.
add_library(morvek_ui_neutral OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/ui/application.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui/forms.cpp
)
target_include_directories(morvek_ui_neutral PUBLIC ${PROJECT_SOURCE_DIR})
add_library(morvek_ui STATIC
    $<TARGET_OBJECTS:morvek_ui_neutral>
    ${CMAKE_CURRENT_LIST_DIR}/qt/application_qt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/forms_qt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/controls_qt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/timer_qt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/menus_qt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/tray_qt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/msgbox_qt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix/signals_posix.cpp
)
target_include_directories(morvek_ui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(morvek_ui PUBLIC morvek_platform_core PRIVATE Qt6::Widgets)
