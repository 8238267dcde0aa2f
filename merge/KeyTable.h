// A small hash table from the device keys to their numbers, made for many
// look-ups of master keys that are mostly not in it.
//
// The hash is seeded anew for every table (every merge): with a fixed one, record
// keys crafted to share their first slot would pile up in one run of the linear
// probing and make building and searching the table quadratic. The seed changes
// only where keys lie in the table, never their numbers, so the merge writes the
// same bytes with any seed.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace merge {

namespace keytable_detail {

inline std::uint64_t Load8(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

inline std::uint32_t Load4(const char* p)
{
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

inline std::uint64_t Mix(std::uint64_t h, std::uint64_t w)
{
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    h = (h ^ w) * kMul;
    return h ^ (h >> 29);
}

} // namespace keytable_detail

class KeyTable {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // Seeds the hash from the system's random source.
    KeyTable();

    // Adds the key (the view must stay valid) unless present; gives its number.
    std::uint32_t Add(std::string_view key);
    // The key's number, or kNone. Most keys asked for are not in the table: they
    // are turned away here, inline, by the filter.
    std::uint32_t Find(std::string_view key) const
    {
        if (slots_.empty()) return kNone;
        const std::uint64_t h = Hash(key);
        return MayContain(h) ? Probe(key, h) : kNone;
    }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(keys_.size()); }
    // Makes room for this many keys at once, instead of growing step by step.
    void Reserve(std::size_t keys);
    // For tests: the number of slots a look-up of the key visits (the walk of Probe,
    // counted).
    std::size_t ProbeLength(std::string_view key) const;

private:
    struct Slot {
        std::uint32_t tag = 0; // upper hash bits, 0 for an empty slot
        std::uint32_t id = kNone;
    };
    std::uint64_t Hash(std::string_view key) const;
    std::uint32_t Probe(std::string_view key, std::uint64_t hash) const;
    void Grow();
    void Rebuild(std::size_t slots);

    // Two bits per key in a bit array small enough to stay in the processor's
    // nearest cache: most master keys are no device keys and are turned away here.
    bool MayContain(std::uint64_t hash) const
    {
        const std::uint64_t a = hash & filterMask_;
        const std::uint64_t b = (hash >> 24) & filterMask_;
        return (filter_[a >> 6] >> (a & 63) & 1u) != 0 && (filter_[b >> 6] >> (b & 63) & 1u) != 0;
    }
    void Mark(std::uint64_t hash);

    std::vector<std::uint64_t> filter_;
    std::uint64_t filterMask_ = 0; // bit count - 1
    std::vector<Slot> slots_;
    std::vector<std::string_view> keys_;
    std::uint64_t mask_ = 0;
    std::uint64_t seed_ = 0;       // mixed in first
    std::uint64_t multiplier_ = 1; // odd, the last multiplication
};

inline std::uint64_t KeyTable::Hash(std::string_view key) const
{
    // Article numbers are short: up to 16 bytes take two loads that may overlap,
    // longer keys take every eight bytes and the last eight.
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const char* p = key.data();
    const std::size_t n = key.size();
    std::uint64_t h = (n * kMul) ^ seed_;
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            h = keytable_detail::Mix(h, keytable_detail::Load8(p + i));
        h = keytable_detail::Mix(h, keytable_detail::Load8(p + n - 8));
    } else if (n >= 4) {
        h = keytable_detail::Mix(h, (std::uint64_t{keytable_detail::Load4(p)} << 32) |
                                        keytable_detail::Load4(p + n - 4));
    } else if (n > 0) {
        const auto b = [&](std::size_t i) {
            return std::uint64_t{static_cast<unsigned char>(p[i])};
        };
        h = keytable_detail::Mix(h, b(0) | (b(n / 2) << 8) | (b(n - 1) << 16));
    }
    // A secret multiplier last: no difference between two keys survives to the
    // slot bits in a way that can be foreseen without the seed.
    h *= multiplier_;
    return h ^ (h >> 32);
}

} // namespace merge
