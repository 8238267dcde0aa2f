# Text types, code page, regional settings and numbers, file services, clock and
# the message box dispatcher. No Qt. The neutral part of TFile is files.cpp; the
# system beneath it (platform/filehandle.h) comes with the side's sources.
morvek_platform_sources(core_side ${MORVEK_PLATFORM_CORE_SOURCES})
add_library(morvek_platform_core STATIC
    ${CMAKE_CURRENT_LIST_DIR}/types.cpp
    ${CMAKE_CURRENT_LIST_DIR}/codepage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sysutils.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
    ${core_side}
)
target_include_directories(morvek_platform_core PUBLIC ${PROJECT_SOURCE_DIR})
if(WIN32)
    # CommandLineToArgvW
    target_link_libraries(morvek_platform_core PUBLIC shell32)
endif()
