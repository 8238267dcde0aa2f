# The registry store: TRegistry over one file in the syntax of a registry export
# (parser and writer in plain C++, the file, lock and atomic replace over Qt Core),
# and TCriticalSection. Its headers carry no Qt type.
add_library(morvek_platform_registry STATIC
    ${CMAKE_CURRENT_LIST_DIR}/regfile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/registry_regfile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/syncobjs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/regstore_qt.cpp
)
target_include_directories(morvek_platform_registry PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(morvek_platform_registry PUBLIC morvek_platform_core PRIVATE Qt6::Core)
