// The instance lock: one holder at a time per name, free again once released.
#include "platform/instance/instance_lock_win.h"
#include "unique_name.h"

#include <gtest/gtest.h>

#include <string>

TEST(InstanceLock, OneHolderPerName)
{
    const std::string name = "MorvekTest_" + testsupport::UniqueName() + "_lock";
    plat::TInstanceLock first, second, other;
    ASSERT_TRUE(first.TryAcquire(name));
    EXPECT_FALSE(second.TryAcquire(name));
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(other.TryAcquire(name + "_other"));
    first.Release();
    EXPECT_TRUE(second.TryAcquire(name));
}
