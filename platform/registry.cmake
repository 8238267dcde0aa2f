# The registry accessor TRegistry and TCriticalSection. Linux: the store is one file
# in the syntax of a registry export (parser and writer in plain C++, the file, lock
# and atomic replace over Qt Core). Windows: the real registry. Its headers carry no
# Qt or Win32 type.
morvek_platform_sources(registry_side ${MORVEK_PLATFORM_REGISTRY_SOURCES})
add_library(morvek_platform_registry STATIC
    ${CMAKE_CURRENT_LIST_DIR}/regfile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/syncobjs.cpp
    ${registry_side}
)
target_include_directories(morvek_platform_registry PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(morvek_platform_registry PUBLIC morvek_platform_core)
if(NOT WIN32)
    target_link_libraries(morvek_platform_registry PRIVATE Qt6::Core)
endif()
