/*
 * Keeps device keys in an open-addressed table with linear probing, numbered in the order they
 * were first added, with a bit filter in front that turns most absent keys away before any slot is
 * read. Add inserts a key or returns its existing number; Grow, Reserve and Rebuild resize the
 * slots and the filter together and reinsert every key under its old number.
 */
#include "merge/KeyTable.h"

#include <cstring>
#include <random>

namespace merge {

KeyTable::KeyTable()
{
    std::random_device random;
    const auto draw = [&] { return (std::uint64_t{random()} << 32) ^ random(); };
    seed_ = draw();
    // The multiplier is forced odd so the final multiplication in Hash loses no bits.
    multiplier_ = draw() | 1u;
}

std::size_t KeyTable::ProbeLength(std::string_view key) const
{
    if (slots_.empty()) return 0;
    const std::uint64_t h = Hash(key);
    // Setting the low bit keeps every tag nonzero, since tag 0 marks an empty slot.
    const std::uint32_t tag = static_cast<std::uint32_t>(h >> 32) | 1u;
    std::size_t visited = 1;
    for (std::uint64_t i = h & mask_;; i = (i + 1) & mask_, ++visited) {
        const Slot& slot = slots_[i];
        if (slot.tag == 0 || (slot.tag == tag && keys_[slot.id] == key)) return visited;
    }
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
    // Smallest power of two, at least 64, that is four times the key count: 100 keys give 512
    // slots.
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
    // Keys are reinserted in id order, so every key keeps its number across a rebuild.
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

std::uint32_t KeyTable::Probe(std::string_view key, std::uint64_t h) const
{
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
    // The new key is already in keys_, so Grow's rebuild inserts it too; the first Add on an empty
    // table grows it to 64 slots.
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
