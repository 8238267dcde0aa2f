# Text types, code page, regional settings and numbers, file services, clock and
# the message box dispatcher. No Qt.
add_library(morvek_platform_core STATIC
    ${CMAKE_CURRENT_LIST_DIR}/types.cpp
    ${CMAKE_CURRENT_LIST_DIR}/codepage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sysutils.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix/files_posix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix/clock_posix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix/locale_posix.cpp
)
target_include_directories(morvek_platform_core PUBLIC ${PROJECT_SOURCE_DIR})
