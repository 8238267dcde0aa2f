// registry_values.h over the store file of Linux.
#include "platform/regstore/filestore.h"
#include "registry_values_side.h"

#include <memory>
#include <stdexcept>

namespace testsupport::detail {

void StoreValues(const std::string& path, const std::vector<plat::regfile::Value>& values)
{
    // Deleting the key before creating it drops its old values and subkeys, so the key ends up
    // holding exactly `values`.
    const std::string error = plat::regstore::Update([&](plat::regfile::Hive& hive, std::string&) {
        hive.DeleteKey(path);
        hive.CreateKey(path);
        for (const plat::regfile::Value& value : values)
            hive.SetValue(path, value);
        return true;
    });
    // An empty error string from Update counts as success.
    if (!error.empty()) throw std::runtime_error("store not written: " + error);
}

std::vector<plat::regfile::Value> StoredValues(const std::string& path)
{
    std::shared_ptr<const plat::regfile::Hive> hive;
    // Any failed read gives no values, just like a missing key.
    if (plat::regstore::Read(hive) != plat::regstore::ReadStatus::Ok) return {};
    const plat::regfile::Key* key = hive->FindKey(path);
    return key ? key->values : std::vector<plat::regfile::Value>{};
}

} // namespace testsupport::detail
