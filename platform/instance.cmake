# One instance per user. Linux: a runtime lock (POSIX) and a local socket (Qt
# Network). Windows: a named mutex in the session's namespace.
morvek_platform_sources(instance_side ${MORVEK_PLATFORM_INSTANCE_SOURCES})
add_library(morvek_platform_instance STATIC ${instance_side})
target_include_directories(morvek_platform_instance PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(morvek_platform_instance PUBLIC morvek_platform_core)
if(NOT WIN32)
    target_link_libraries(morvek_platform_instance PRIVATE Qt6::Core Qt6::Network)
endif()
