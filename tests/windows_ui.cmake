# The window suites of tests/shell against the Win32 UI classes, under Wine (the
# store-file suite stays in the Linux build: on Windows the store is the registry).
# One at a time: their windows share the run's display, and a window another test
# shows takes the activation, and with it the keyboard focus, from the one under test.
set(shell_dir ${CMAKE_CURRENT_SOURCE_DIR}/shell)
morvek_add_gtest(morvek_shell_tests
    SOURCES ${shell_dir}/tst_cycle.cpp ${shell_dir}/tst_window.cpp
            ${shell_dir}/tst_ui_controls.cpp ${shell_dir}/tst_handlers.cpp
            ${shell_dir}/tst_window_win.cpp
    LIBS morvek_shell morvek_testsupport shell32
    LOCK wine_display)

# The window at 120 and 144 dpi: the dpi tests of morvek_shell_tests once more with
# the prefix set to each. With the window suites' lock: the other window tests would
# run at that dpi meanwhile.
add_test(NAME shell.windows_dpi
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/windows_dpi.sh ${CMAKE_BINARY_DIR})
set_tests_properties(shell.windows_dpi PROPERTIES TIMEOUT 180 RESOURCE_LOCK wine_display)

# morvek-csv.exe end to end under Wine. Alone: the end of the session it sends ends
# every program of the prefix's session.
add_test(NAME e2e.windows_cycle
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/windows_cycle.sh ${CMAKE_BINARY_DIR}
            ${CMAKE_CURRENT_SOURCE_DIR}/data/e2e ${CMAKE_BINARY_DIR}/test-artifacts)
set_tests_properties(e2e.windows_cycle PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# The x64 installer: a silent installation, the installed program's start without
# and with the vendor libraries, the README's way to the first merge, upgrades (the
# same version built anew, a newer one, the other architecture's; an older one is
# refused) and the uninstallation. Alone, for the same reason. The end-to-end tests
# answer the program's message boxes with morvek-test-answer.exe.
add_executable(morvek-test-answer common/answer_box_win.cpp)
target_include_directories(morvek-test-answer PRIVATE ${PROJECT_SOURCE_DIR})
target_link_options(morvek-test-answer PRIVATE -municode)
add_test(NAME e2e.windows_install
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/windows_install.sh ${CMAKE_BINARY_DIR})
set_tests_properties(e2e.windows_install PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
