# The UI classes (platform/ui/*.h: TApplication, TForm, the controls, TTimer,
# TTrayIcon, menus, image list) over the side's toolkit (platform.cmake: Qt Widgets
# on Linux, Win32 on Windows), the message box presenter and the end of the session.
# The headers carry no toolkit type. The platform-free part (platform/ui/*.cpp)
# compiles without the toolkit's headers, so that it stays free of them.
add_library(morvek_ui_neutral OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/ui/application.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui/forms.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui/controls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui/extctrls.cpp
)
target_include_directories(morvek_ui_neutral PUBLIC ${PROJECT_SOURCE_DIR})
morvek_platform_sources(ui_side ${MORVEK_PLATFORM_UI_SOURCES})
add_library(morvek_ui STATIC $<TARGET_OBJECTS:morvek_ui_neutral> ${ui_side})
target_include_directories(morvek_ui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(morvek_ui PUBLIC morvek_platform_core PRIVATE ${MORVEK_PLATFORM_UI_LIBS})
