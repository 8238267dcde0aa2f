/*
 * Points every TRegistry path below a fresh key for the object's lifetime, then deletes that key.
 */
#include "scratch_registry.h"

#include "platform/core/codepage.h"
#include "platform/regstore/registry.h"
#include "unique_name.h"

namespace testsupport {

TScratchRegistryKey::TScratchRegistryKey()
    : path_(u"Software\\MorvekTests\\" + FromUtf8(UniqueName()))
{
    plat::testing::SetRegistryRootForTesting(path_);
}

TScratchRegistryKey::~TScratchRegistryKey()
{
    // The root is cleared first, so DeleteKey resolves path_ from the real user key rather than
    // below itself.
    plat::testing::SetRegistryRootForTesting(String());
    TRegistry registry;
    registry.DeleteKey(path_);
}

} // namespace testsupport
