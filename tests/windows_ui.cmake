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

# morvek-csv.exe end to end under Wine. Alone: the end of the session it sends ends
# every program of the prefix's session.
add_test(NAME e2e.windows_cycle
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/windows_cycle.sh ${CMAKE_BINARY_DIR}
            ${CMAKE_CURRENT_SOURCE_DIR}/data/e2e ${CMAKE_BINARY_DIR}/test-artifacts)
set_tests_properties(e2e.windows_cycle PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# The x64 installer: a silent installation, the installed program, the uninstallation.
# Alone, for the same reason.
add_test(NAME e2e.windows_install
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/windows_install.sh ${CMAKE_BINARY_DIR})
set_tests_properties(e2e.windows_install PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# The Linux store through Wine's reg import and regedit /E and back; needs the Linux
# build's morvek-einstellungen (MORVEK_LINUX_BIN_DIR), skipped without it. Alone: it
# writes the program's settings key of the prefix, as the tests above do.
set(MORVEK_LINUX_BIN_DIR ${PROJECT_SOURCE_DIR}/build/bin CACHE PATH
    "bin/ of the Linux build, for the tests that meet its store")
add_test(NAME e2e.windows_store_roundtrip
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/windows_store_roundtrip.sh ${CMAKE_BINARY_DIR}
            ${MORVEK_LINUX_BIN_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/data/registry)
set_tests_properties(e2e.windows_store_roundtrip PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE
                                                            SKIP_RETURN_CODE 77)
