# The library loader (dlopen) and the stand-in vendor libraries.
add_library(morvek_platform_library STATIC
    ${CMAKE_CURRENT_LIST_DIR}/posix/library_posix.cpp
)
target_include_directories(morvek_platform_library PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(morvek_platform_library PRIVATE ${CMAKE_DL_LIBS})
