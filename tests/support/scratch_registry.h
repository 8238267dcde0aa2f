// A registry key of its own for one test, in the user's real store.
#pragma once

#include "platform/core/types.h"

namespace testsupport {

// While it lives, every key path handed to TRegistry lies below a fresh key
// HKEY_CURRENT_USER\Software\MorvekTests\<unique>; at its end the root is restored
// and that key is removed with everything the test wrote. Tests that only need a
// store to themselves use it, so they run unchanged against any store.
class TScratchRegistryKey {
public:
    TScratchRegistryKey();
    ~TScratchRegistryKey();
    TScratchRegistryKey(const TScratchRegistryKey&) = delete;
    TScratchRegistryKey& operator=(const TScratchRegistryKey&) = delete;

    // The key path below HKEY_CURRENT_USER.
    const String& Path() const { return path_; }

private:
    String path_;
};

} // namespace testsupport
