// A digest of a run of bytes, for telling whether two reads of a file saw the same
// bytes. It is the same however the bytes arrive (in one piece or in many), so the
// two passes of the merge, which read the master list in pieces of their own, can
// compare what they saw, and the hand-off's marks can name the merge output they
// stand for. Not a protection against a crafted file: whoever can
// rewrite the master list can write any list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace handoff {

class ByteDigest {
public:
    void Add(const char* data, std::size_t n)
    {
        bytes_ += n;
        if (held_ > 0) {
            const std::size_t take = n < 8 - held_ ? n : 8 - held_;
            std::memcpy(word_ + held_, data, take);
            held_ += take;
            data += take;
            n -= take;
            if (held_ < 8) return;
            Take(word_);
            held_ = 0;
        }
        // Two lanes side by side: the multiplications of one do not wait for the other's.
        std::uint64_t next = lane_ == 0 ? a_ : b_, after = lane_ == 0 ? b_ : a_;
        for (; n >= 16; data += 16, n -= 16) {
            next = Mix(next, Load(data));
            after = Mix(after, Load(data + 8));
        }
        (lane_ == 0 ? a_ : b_) = next;
        (lane_ == 0 ? b_ : a_) = after;
        for (; n >= 8; data += 8, n -= 8)
            Take(data);
        std::memcpy(word_, data, n);
        held_ = n;
    }
    std::uint64_t Bytes() const { return bytes_; }
    std::uint64_t Value() const
    {
        std::uint64_t last = 0;
        std::memcpy(&last, word_, held_);
        return Mix(Mix(a_, last ^ bytes_), b_);
    }
    bool operator==(const ByteDigest& other) const
    {
        return bytes_ == other.bytes_ && Value() == other.Value();
    }

private:
    static std::uint64_t Load(const char* p)
    {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    static std::uint64_t Mix(std::uint64_t h, std::uint64_t w)
    {
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 29);
    }
    // Whole words go to the lanes in turn, so a word's lane depends on its place only.
    void Take(const char* p)
    {
        if (lane_ == 0)
            a_ = Mix(a_, Load(p));
        else
            b_ = Mix(b_, Load(p));
        lane_ ^= 1;
    }
    std::uint64_t a_ = 0x243F6A8885A308D3ull;
    std::uint64_t b_ = 0x13198A2E03707344ull;
    std::uint64_t bytes_ = 0;
    char word_[8] = {};
    std::size_t held_ = 0;
    int lane_ = 0;
};

} // namespace handoff
