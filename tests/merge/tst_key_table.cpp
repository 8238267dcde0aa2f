// The key table under record keys crafted to collide: the work of building and
// searching it stays linear, counted in probed slots.
#include "CraftedKeys.h"

#include "merge/KeyTable.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

// Slots visited for every key, as the table is built and once more as each is found.
std::size_t ProbesOf(const std::vector<std::string>& keys)
{
    merge::KeyTable table;
    table.Reserve(keys.size());
    for (const std::string& key : keys)
        table.Add(key);
    std::size_t probes = 0;
    for (std::uint32_t id = 0; id < keys.size(); ++id) {
        EXPECT_EQ(table.Find(keys[id]), id);
        probes += table.ProbeLength(keys[id]);
    }
    return probes;
}

TEST(KeyTable, CraftedKeysCostNoMoreProbesThanRandomOnes)
{
    constexpr std::size_t kKeys = 20000;
    const std::vector<std::string> crafted = crafted::CollidingKeys(kKeys);
    ASSERT_EQ(std::set<std::string>(crafted.begin(), crafted.end()).size(), kKeys);
    std::vector<std::string> random;
    std::mt19937_64 source(11);
    for (std::size_t i = 0; i < kKeys; ++i)
        random.push_back(std::to_string(source()));

    // A quarter-full table averages little more than one slot per look-up; one run
    // of all keys would average kKeys / 2.
    EXPECT_LT(ProbesOf(crafted), 3 * kKeys);
    EXPECT_LT(ProbesOf(random), 3 * kKeys);
}

TEST(KeyTable, EveryTableFindsItsKeysWhateverItsSeed)
{
    const std::vector<std::string> keys = {
        "", "a", "ab", "abc", "abcd", "4711", "12345678", "123456789", "12345678901234567", "x;y"};
    for (int table = 0; table < 20; ++table) {
        merge::KeyTable t;
        for (const std::string& key : keys)
            t.Add(key);
        for (std::uint32_t id = 0; id < keys.size(); ++id)
            EXPECT_EQ(t.Find(keys[id]), id) << keys[id];
        EXPECT_EQ(t.Find("nicht da"), merge::KeyTable::kNone);
        EXPECT_EQ(t.Size(), keys.size());
    }
}

} // namespace
