// Record keys crafted against a fixed key hash: eight-byte keys whose hash under the
// table's former fixed hash (no seed, the golden-ratio multiplier last) has its low
// 24 bits zero, so that all of them start their probing at the same slot of any
// table of up to 2^24 slots. That hash is a chain of invertible steps on one 64-bit
// word for such keys, so the keys are made by running it backwards from the wanted
// hash values. Shared by the key table test and the merge benchmark.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace crafted {

inline std::uint64_t InverseOf(std::uint64_t odd)
{
    std::uint64_t inverse = odd; // correct to 3 bits; each step doubles them
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - odd * inverse;
    return inverse;
}

// Keys of eight bytes that a record line can carry (no NUL, CR, LF, backslash,
// separator ";" or double quote), all distinct.
inline std::vector<std::string> CollidingKeys(std::size_t count)
{
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const std::uint64_t kInv = InverseOf(kMul);
    std::vector<std::string> keys;
    keys.reserve(count);
    for (std::uint64_t n = 1; keys.size() < count; ++n) {
        const std::uint64_t hash = (n * 0xD1B54A32D192ED03ull) << 24; // low 24 bits zero
        std::uint64_t z = hash ^ (hash >> 32);                        // undo h ^ (h >> 32)
        std::uint64_t y = z * kInv;                                   // undo h *= kMul
        std::uint64_t x = y ^ (y >> 29) ^ (y >> 58);                  // undo h ^ (h >> 29)
        const std::uint64_t w = (x * kInv) ^ (8 * kMul);              // undo (h ^ w) * kMul
        char bytes[8];
        std::memcpy(bytes, &w, 8);
        bool usable = true;
        for (char c : bytes)
            usable =
                usable && c != 0 && c != '\r' && c != '\n' && c != '\\' && c != ';' && c != '"';
        if (usable) keys.emplace_back(bytes, 8);
    }
    return keys;
}

} // namespace crafted
