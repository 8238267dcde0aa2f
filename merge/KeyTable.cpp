#include "merge/KeyTable.h"

#include <cstring>

namespace merge {

namespace {

std::uint64_t Load8(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

std::uint32_t Load4(const char* p)
{
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t w)
{
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    h = (h ^ w) * kMul;
    return h ^ (h >> 29);
}

} // namespace

std::uint64_t KeyTable::Hash(std::string_view key)
{
    // Article numbers are short: up to 16 bytes take two loads that may overlap,
    // longer keys take every eight bytes and the last eight.
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const char* p = key.data();
    const std::size_t n = key.size();
    std::uint64_t h = n * kMul;
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            h = Mix(h, Load8(p + i));
        h = Mix(h, Load8(p + n - 8));
    } else if (n >= 4) {
        h = Mix(h, (std::uint64_t{Load4(p)} << 32) | Load4(p + n - 4));
    } else if (n > 0) {
        const auto b = [&](std::size_t i) {
            return std::uint64_t{static_cast<unsigned char>(p[i])};
        };
        h = Mix(h, b(0) | (b(n / 2) << 8) | (b(n - 1) << 16));
    }
    h *= kMul;
    return h ^ (h >> 32);
}

bool KeyTable::MayContain(std::uint64_t hash) const
{
    const std::uint64_t a = hash & filterMask_;
    const std::uint64_t b = (hash >> 24) & filterMask_;
    return (filter_[a >> 6] >> (a & 63) & 1u) != 0 && (filter_[b >> 6] >> (b & 63) & 1u) != 0;
}

void KeyTable::Mark(std::uint64_t hash)
{
    const std::uint64_t a = hash & filterMask_;
    const std::uint64_t b = (hash >> 24) & filterMask_;
    filter_[a >> 6] |= std::uint64_t{1} << (a & 63);
    filter_[b >> 6] |= std::uint64_t{1} << (b & 63);
}

void KeyTable::Grow()
{
    Rebuild(slots_.empty() ? 64 : slots_.size() * 2);
}

void KeyTable::Reserve(std::size_t keys)
{
    std::size_t size = 64;
    while (size < keys * 4)
        size *= 2;
    keys_.reserve(keys);
    if (size > slots_.size()) Rebuild(size);
}

void KeyTable::Rebuild(std::size_t size)
{
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    // 16 filter bits per key at a quarter-full table (slots are 4 per key).
    filter_.assign(size * 4 / 64, 0);
    filterMask_ = size * 4 - 1;
    for (std::uint32_t id = 0; id < keys_.size(); ++id) {
        const std::uint64_t h = Hash(keys_[id]);
        Mark(h);
        const std::uint32_t tag = static_cast<std::uint32_t>(h >> 32) | 1u;
        std::uint64_t i = h & mask_;
        while (slots_[i].tag != 0)
            i = (i + 1) & mask_;
        slots_[i] = Slot{tag, id};
    }
}

std::uint32_t KeyTable::Find(std::string_view key) const
{
    if (slots_.empty()) return kNone;
    const std::uint64_t h = Hash(key);
    if (!MayContain(h)) return kNone;
    const std::uint32_t tag = static_cast<std::uint32_t>(h >> 32) | 1u;
    for (std::uint64_t i = h & mask_;; i = (i + 1) & mask_) {
        const Slot& slot = slots_[i];
        if (slot.tag == 0) return kNone;
        if (slot.tag == tag && keys_[slot.id] == key) return slot.id;
    }
}

std::uint32_t KeyTable::Add(std::string_view key)
{
    const std::uint32_t found = Find(key);
    if (found != kNone) return found;
    keys_.push_back(key);
    if (keys_.size() * 4 > slots_.size())
        Grow(); // at most a quarter full: short probes for the many misses
    else {
        const std::uint64_t h = Hash(key);
        Mark(h);
        std::uint64_t i = h & mask_;
        while (slots_[i].tag != 0)
            i = (i + 1) & mask_;
        slots_[i] = Slot{static_cast<std::uint32_t>(h >> 32) | 1u,
                         static_cast<std::uint32_t>(keys_.size() - 1)};
    }
    return static_cast<std::uint32_t>(keys_.size() - 1);
}

} // namespace merge
