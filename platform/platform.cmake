# Which sources stand beneath the platform headers, per target system: POSIX and
# Qt on Linux (posix/, qt/), Win32 on Windows (win/). The *.cmake files beside this
# one build their libraries from these lists; neutral sources they list themselves.
if(WIN32)
    set(MORVEK_PLATFORM_SIDE win)
    set(MORVEK_PLATFORM_CORE_SOURCES
        win/files_win.cpp
        win/filehandle_win.cpp
        win/clock_win.cpp
        win/locale_win.cpp
        win/console_win.cpp
        win/text_win.cpp
        win/codepage_win.cpp)
    set(MORVEK_PLATFORM_REGISTRY_SOURCES win/registry_win.cpp)
    set(MORVEK_PLATFORM_LIBRARY_SOURCES win/library_win.cpp win/guard_win.cpp)
    set(MORVEK_PLATFORM_INSTANCE_SOURCES win/instance_lock_win.cpp win/instance_win.cpp)
else()
    set(MORVEK_PLATFORM_SIDE posix)
    set(MORVEK_PLATFORM_CORE_SOURCES
        posix/files_posix.cpp
        posix/clock_posix.cpp
        posix/locale_posix.cpp
        posix/console_posix.cpp
        posix/codepage_posix.cpp)
    set(MORVEK_PLATFORM_REGISTRY_SOURCES registry_regfile.cpp qt/regstore_qt.cpp)
    set(MORVEK_PLATFORM_LIBRARY_SOURCES posix/library_posix.cpp posix/guard_posix.cpp)
    set(MORVEK_PLATFORM_INSTANCE_SOURCES
        posix/runtime_lock.cpp qt/instance_qt.cpp)
endif()

# The UI classes of platform/ui/ beneath their platform-free part: Qt Widgets and
# the session's signals on Linux, Win32 on Windows.
if(WIN32)
    set(MORVEK_PLATFORM_UI_SOURCES
        win/application_win.cpp
        win/forms_win.cpp
        win/controls_win.cpp
        win/timer_win.cpp
        win/menus_win.cpp
        win/tray_win.cpp
        win/msgbox_win.cpp)
    set(MORVEK_PLATFORM_UI_LIBS user32 gdi32 shell32)
else()
    set(MORVEK_PLATFORM_UI_SOURCES
        qt/application_qt.cpp
        qt/forms_qt.cpp
        qt/controls_qt.cpp
        qt/timer_qt.cpp
        qt/menus_qt.cpp
        qt/tray_qt.cpp
        qt/msgbox_qt.cpp
        posix/signals_posix.cpp)
    set(MORVEK_PLATFORM_UI_LIBS Qt6::Widgets)
endif()

# Prefixes a list of paths relative to platform/ with this folder.
function(morvek_platform_sources out)
    set(result)
    foreach(source IN LISTS ARGN)
        list(APPEND result ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${source})
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()
