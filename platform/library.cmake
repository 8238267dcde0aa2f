# The library loader (dlopen on Linux, LoadLibraryW on Windows), the guard around
# calls into the vendor library, and the stand-in vendor libraries.
morvek_platform_sources(library_side ${MORVEK_PLATFORM_LIBRARY_SOURCES})
add_library(morvek_platform_library STATIC ${CMAKE_CURRENT_LIST_DIR}/guard.cpp ${library_side})
target_include_directories(morvek_platform_library PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(morvek_platform_library PUBLIC morvek_platform_core PRIVATE ${CMAKE_DL_LIBS})

# Stand-ins for the vendor library: bin/Communication.dll and bin/Gelmar.dll. They
# link nothing of the program.
# - Linux: ELF shared objects under exactly these names. Gelmar.dll records
#   Communication.dll as needed and finds it only beside itself ($ORIGIN), so it
#   fails to load without it; each operation is the symbol Gelmar_Ordinal_<n>.
# - Windows: DLLs. Gelmar.dll imports Communication.dll and exports its eight
#   operations by ordinal only (gelmar/gelmar.def, NONAME), stdcall in the i686 build.
add_library(morvek_communication SHARED
    ${CMAKE_CURRENT_LIST_DIR}/gelmar/communication.cpp
)
add_library(morvek_gelmar SHARED
    ${CMAKE_CURRENT_LIST_DIR}/gelmar/gelmar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gelmar/gelmar_${MORVEK_PLATFORM_SIDE}.cpp
)
target_compile_definitions(morvek_communication PRIVATE MORVEK_COMM_BUILD)
target_include_directories(morvek_gelmar PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(morvek_gelmar PRIVATE morvek_communication ${CMAKE_DL_LIBS})
set_target_properties(morvek_communication PROPERTIES OUTPUT_NAME "Communication")
set_target_properties(morvek_gelmar PROPERTIES OUTPUT_NAME "Gelmar")
foreach(standin IN ITEMS morvek_communication morvek_gelmar)
    set_target_properties(${standin} PROPERTIES
        PREFIX ""
        SUFFIX ".dll"
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endforeach()
if(WIN32)
    # The exports come from the .def file alone; Communication.dll exports its three
    # functions by name (communication.h marks them).
    target_sources(morvek_gelmar PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gelmar/gelmar.def)
    set_target_properties(morvek_communication PROPERTIES IMPORT_PREFIX "" IMPORT_SUFFIX ".lib")
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        # gelmar.def names the functions without their stdcall decoration (@n), so
        # that one file serves both builds; the linker matches them up.
        target_link_options(morvek_gelmar PRIVATE "LINKER:--enable-stdcall-fixup")
    endif()
else()
    foreach(standin IN ITEMS morvek_communication morvek_gelmar)
        set_target_properties(${standin} PROPERTIES
            BUILD_WITH_INSTALL_RPATH ON
            INSTALL_RPATH "\$ORIGIN")
    endforeach()
    target_link_options(morvek_gelmar PRIVATE "LINKER:--no-as-needed" "LINKER:-z,defs")
endif()
