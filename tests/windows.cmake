# The tests of the Windows build (x86_64), run under 64-bit Wine: CTest starts every
# test program through wine-run.sh (CMAKE_CROSSCOMPILING_EMULATOR), which uses the
# build's own prefix, build-win64/wineprefix, made once with `wineboot -i`. Suites
# of the platform layer's Windows side, the settings store over the real registry,
# the device transfer with the stand-in DLLs, and the merge. What needs POSIX tools
# (file size limits, read-only folders for root, fork) stays in the Linux build,
# where the neutral code it covers is tested. The i686 build has the device tests
# only, run in the emulated machine (see below).
add_subdirectory(support)
add_library(morvek_test_win STATIC common/other_process_win.cpp)
target_include_directories(morvek_test_win PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/common)
target_link_libraries(morvek_test_win PUBLIC morvek_platform_core morvek_testsupport)
target_compile_definitions(morvek_test_win PRIVATE
    MORVEK_BIN_DIR="${MORVEK_TEST_PATH_PREFIX}${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
add_executable(morvek-test-holder common/file_holder_win.cpp)
target_include_directories(morvek-test-holder PRIVATE ${PROJECT_SOURCE_DIR})
target_link_options(morvek-test-holder PRIVATE -municode)
add_dependencies(morvek_test_win morvek-test-holder)

set(device_dir ${CMAKE_CURRENT_SOURCE_DIR}/device)
morvek_add_gtest(morvek_device_tests
    SOURCES ${device_dir}/transfer_test.cpp ${device_dir}/standin_win_test.cpp
    LIBS morvek_device morvek_test_win)
add_dependencies(morvek_device_tests morvek_gelmar morvek_communication)

# The i686 build, whose programs run in the emulated machine (scripts/test-i686.sh),
# has the device transfer's tests only: the stand-ins' stdcall and ordinals and the
# guard are what it does differently; what both builds share is tested here.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    return()
endif()

set(merge_dir ${CMAKE_CURRENT_SOURCE_DIR}/merge)
morvek_add_gtest(merge_tests
    SOURCES
        ${merge_dir}/MergeTestSupport.cpp
        ${merge_dir}/ReferenceMerge.cpp
        ${merge_dir}/tst_byte_scan.cpp
        ${merge_dir}/tst_merge_cases.cpp
        ${merge_dir}/tst_merge_differential.cpp
        ${merge_dir}/tst_merge_failures.cpp
        ${merge_dir}/tst_merge_large_inputs.cpp
        ${merge_dir}/tst_merge_run.cpp
        ${merge_dir}/tst_record_file.cpp
    LIBS morvek_merge morvek_test_win)

set(platform_dir ${CMAKE_CURRENT_SOURCE_DIR}/platform)
morvek_add_gtest(platform_core_tests
    SOURCES ${platform_dir}/tst_codepage.cpp ${platform_dir}/tst_numbers.cpp
            ${platform_dir}/tst_files_win.cpp ${platform_dir}/tst_codepage_win.cpp
    LIBS morvek_platform_core morvek_test_win)
morvek_add_gtest(platform_instance_tests
    SOURCES ${platform_dir}/tst_instance_lock.cpp
    LIBS morvek_platform_instance morvek_testsupport)

morvek_add_gtest(morvek_registry_tests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/registry/regfile_test.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/registry/registry_win_test.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/registry/registry_root_test.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/registry/formposreg_test.cpp
    LIBS morvek_registry morvek_platform_regfile morvek_platform_core morvek_testsupport)
