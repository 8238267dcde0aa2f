#include "scratch_registry.h"

#include "platform/codepage.h"
#include "platform/registry.h"

#include <atomic>
#include <chrono>
#include <string>

#ifdef _WIN32
#include <process.h>
#define MORVEK_PROCESS_ID _getpid
#else
#include <unistd.h>
#define MORVEK_PROCESS_ID getpid
#endif

namespace testsupport {

namespace {

// Unique among the processes running at once (process id) and within one
// (counter); the time keeps a name left by a killed run from being taken again.
String UniqueKeyName()
{
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    return FromUtf8(std::to_string(MORVEK_PROCESS_ID()) + "-" + std::to_string(now) + "-" +
                    std::to_string(counter++));
}

} // namespace

TScratchRegistryKey::TScratchRegistryKey() : path_(u"Software\\MorvekTests\\" + UniqueKeyName())
{
    plat::testing::SetRegistryRootForTesting(path_);
}

TScratchRegistryKey::~TScratchRegistryKey()
{
    plat::testing::SetRegistryRootForTesting(String());
    TRegistry registry;
    registry.DeleteKey(path_);
}

} // namespace testsupport
