// A small hash table from the device keys to their numbers, made for many
// look-ups of master keys that are mostly not in it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace merge {

class KeyTable {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // Adds the key (the view must stay valid) unless present; gives its number.
    std::uint32_t Add(std::string_view key);
    // The key's number, or kNone.
    std::uint32_t Find(std::string_view key) const;
    std::uint32_t Size() const { return static_cast<std::uint32_t>(keys_.size()); }
    // Makes room for this many keys at once, instead of growing step by step.
    void Reserve(std::size_t keys);

private:
    struct Slot {
        std::uint32_t tag = 0; // upper hash bits, 0 for an empty slot
        std::uint32_t id = kNone;
    };
    static std::uint64_t Hash(std::string_view key);
    void Grow();
    void Rebuild(std::size_t slots);

    // Two bits per key in a bit array small enough to stay in the processor's
    // nearest cache: most master keys are no device keys and are turned away here.
    bool MayContain(std::uint64_t hash) const;
    void Mark(std::uint64_t hash);

    std::vector<std::uint64_t> filter_;
    std::uint64_t filterMask_ = 0; // bit count - 1
    std::vector<Slot> slots_;
    std::vector<std::string_view> keys_;
    std::uint64_t mask_ = 0;
};

} // namespace merge
