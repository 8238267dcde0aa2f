# The window suites of tests/shell against the Win32 UI classes, under Wine (the
# store-file suite stays in the Linux build: on Windows the store is the registry).
set(shell_dir ${CMAKE_CURRENT_SOURCE_DIR}/shell)
morvek_add_gtest(morvek_shell_tests
    SOURCES ${shell_dir}/tst_cycle.cpp ${shell_dir}/tst_window.cpp
            ${shell_dir}/tst_ui_controls.cpp ${shell_dir}/tst_handlers.cpp
            ${shell_dir}/tst_window_win.cpp
    LIBS morvek_shell morvek_testsupport shell32)
