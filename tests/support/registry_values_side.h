// The store's side of registry_values.h: whole values of one key, by its path below
// HKEY_CURRENT_USER (UTF-8, normalised).
#pragma once

#include "platform/regstore/regfile.h"

#include <string>
#include <vector>

namespace testsupport::detail {

// Replaces the key, values and subkeys, by one holding exactly these values.
void StoreValues(const std::string& path, const std::vector<plat::regfile::Value>& values);
// The key's values in the store's order; none when the key is missing.
std::vector<plat::regfile::Value> StoredValues(const std::string& path);

} // namespace testsupport::detail
