// The registry accessor: typed values under key paths of HKEY_CURRENT_USER.
//
// On Linux the hive is kept in a text file in the syntax of a registry export (see
// filestore.h); every write is one atomic, locked update of that file, made at once
// (LazyWrite changes nothing). Reads see the file as it is at the moment of the
// read. Only HKEY_CURRENT_USER exists: with another RootKey every key is absent.
// A key path is always taken below the root (a leading backslash is allowed),
// never relative to the key that is open.
#pragma once

#include "platform/core/types.h"

#include <cstdint>
#include <optional>
#include <string>

using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

class TRegistry {
public:
    TRegistry();  // root HKEY_CURRENT_USER, full access
    ~TRegistry(); // closes the open key
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey = HKEY_CURRENT_USER;
    bool LazyWrite = true;

    // Opens the key below the root (path without a leading backslash); with
    // canCreate, missing keys along the path are created. False when the key cannot
    // be opened with full access (or created).
    bool OpenKey(const String& key, bool canCreate);
    // Whether the key exists (read access suffices).
    bool KeyExists(const String& key);
    // Removes the key with its values and every key below it; the root cannot be
    // removed. False when the key does not exist or cannot be removed.
    bool DeleteKey(const String& key);
    void CloseKey();

    // Text of a string value (an expandable string is read unexpanded); empty when
    // the value does not exist; raises ERegistryException for another type.
    String ReadString(const String& name);
    // A REG_DWORD value; raises when missing or of another type.
    std::int32_t ReadInteger(const String& name);
    bool ReadBool(const String& name) { return ReadInteger(name) != 0; }
    // Set the value in the open key, replacing a value of any type; raise on failure
    // (also when no key is open). A text holding a line break, a NUL or a lone
    // surrogate is stored in hex form, so it reads back exactly.
    void WriteString(const String& name, const String& value);
    void WriteInteger(const String& name, std::int32_t value);
    void WriteBool(const String& name, bool value) { WriteInteger(name, value ? 1 : 0); }

private:
    std::string currentKey_; // UTF-8, normalised
    bool open_ = false;
};

namespace plat::registry {
// The key below HKEY_CURRENT_USER that a key path handed to TRegistry names, as the
// stores hold it: UTF-8, normalised (no leading or closing backslash), below the test
// root when one is set. None for another root or a path with an empty part. Every
// TRegistry store takes its paths from here.
std::optional<std::string> StoreKeyPath(HKEY root, const String& key);

// Why the store cannot take a write now, naming it, for the user to see (German);
// empty when it can. On Linux: the store file is unusable (and so never
// overwritten), or it or its folder is not writable. The Windows registry always
// takes the program's writes: empty.
String StoreProblem();
} // namespace plat::registry

namespace plat::testing {
// Puts every key path handed to TRegistry below `key` (a key path below
// HKEY_CURRENT_USER), so that a test works in a scratch key of the user's real store
// and leaves everything else alone. An empty key restores the root.
void SetRegistryRootForTesting(const String& key);
} // namespace plat::testing
