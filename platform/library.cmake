# The library loader (dlopen) and the stand-in vendor libraries.
add_library(morvek_platform_library STATIC
    ${CMAKE_CURRENT_LIST_DIR}/posix/library_posix.cpp
)
target_include_directories(morvek_platform_library PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(morvek_platform_library PRIVATE ${CMAKE_DL_LIBS})

# Stand-ins for the vendor library: build/bin/Communication.dll and build/bin/Gelmar.dll,
# ELF shared objects under exactly these names. Gelmar.dll records Communication.dll
# as needed and finds it only beside itself ($ORIGIN), so it fails to load without it.
# They link nothing of the program.
add_library(morvek_communication SHARED
    ${CMAKE_CURRENT_LIST_DIR}/gelmar/communication.cpp
)
add_library(morvek_gelmar SHARED
    ${CMAKE_CURRENT_LIST_DIR}/gelmar/gelmar.cpp
)
target_link_libraries(morvek_gelmar PRIVATE morvek_communication ${CMAKE_DL_LIBS})
foreach(standin IN ITEMS morvek_communication morvek_gelmar)
    set_target_properties(${standin} PROPERTIES
        PREFIX ""
        SUFFIX ".dll"
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        BUILD_WITH_INSTALL_RPATH ON
        INSTALL_RPATH "\$ORIGIN")
endforeach()
set_target_properties(morvek_communication PROPERTIES OUTPUT_NAME "Communication")
set_target_properties(morvek_gelmar PROPERTIES OUTPUT_NAME "Gelmar")
target_link_options(morvek_gelmar PRIVATE "LINKER:--no-as-needed" "LINKER:-z,defs")
