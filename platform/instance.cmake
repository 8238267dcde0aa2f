# One instance per user: a runtime lock (POSIX) and a local socket (Qt Network).
add_library(morvek_platform_instance STATIC
    ${CMAKE_CURRENT_LIST_DIR}/qt/instance_qt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix/runtime_lock.cpp
)
target_include_directories(morvek_platform_instance PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(morvek_platform_instance PRIVATE Qt6::Core Qt6::Network)
