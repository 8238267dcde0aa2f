// Registry values with their types, seeded and read back in the syntax of a registry
// export ("\"Modus\"=dword:00000002"), in whichever store TRegistry stands on: the
// store file on Linux, the system's registry on Windows. Key paths are taken as
// TRegistry takes them, below the test root (scratch_registry.h).
#pragma once

#include "platform/core/types.h"

#include <string>
#include <vector>

namespace testsupport {

// Makes the key hold exactly the values of `lines` (value lines of a registry
// export, one a line), creating it when it is missing.
void SetRegistryValues(const String& key, const std::string& lines);
// The key's values as lines of a registry export, each ending with "\n", in the
// order the store keeps them; empty when the key is missing or holds none.
std::string RegistryValueLines(const String& key);
// The line of one value (without "\n"); empty when the key does not hold it.
std::string RegistryValueLine(const String& key, const std::string& name);

// The same read from the text of a registry export (a store file, a fixture): the
// value lines of the key HKEY_CURRENT_USER\<keyPath>, in file order; and the line of
// one value, empty when the key holds no such value.
std::vector<std::string> ValueLines(const std::string& text, const std::string& keyPath);
std::string ValueLine(const std::string& text, const std::string& keyPath, const std::string& name);

} // namespace testsupport
