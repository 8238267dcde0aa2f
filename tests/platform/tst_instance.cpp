/*
 * Tests the single-instance guard from start to finish: a first TSingleInstance acquires, a later
 * one is refused and wakes the first's callback, and once the first is destroyed a new one
 * acquires again.
 */
#include "platform/instance.h"
#include "scratch_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

TEST(SingleInstance, ALaterStartHandsOverToTheFirst)
{
    const testsupport::TScratchFolder scratch("morvek-instance");
    // XDG_RUNTIME_DIR points at the scratch folder before any instance exists, and is unset at the
    // end.
    const std::string runtime = scratch.path().string();
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    int argc = 1;
    char name[] = "tst";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    int activations = 0;
    {
        plat::TSingleInstance first;
        ASSERT_TRUE(first.Acquire([&] { ++activations; }));

        plat::TSingleInstance second;
        EXPECT_FALSE(second.Acquire([] { FAIL() << "a later start must not listen"; }));
        QElapsedTimer waited;
        waited.start();
        // The handover arrives through Qt events, so they are pumped until the callback runs or
        // 5000 ms pass.
        while (activations == 0 && waited.elapsed() < 5000)
            QCoreApplication::processEvents();
        EXPECT_EQ(activations, 1);
    }
    // Once the first instance is gone, the next start is the first again.
    plat::TSingleInstance again;
    EXPECT_TRUE(again.Acquire({}));
    ::unsetenv("XDG_RUNTIME_DIR");
}
