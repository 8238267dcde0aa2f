// TStringList: an ordered list of texts.
#pragma once

#include "types.h"

#include <cstdint>
#include <deque>
#include <string_view>

// The texts lie one after the other in one store of characters, each ended where the
// next begins: a list of short texts (the records of a large record file) costs
// little more than their characters, where a String apiece cost some forty bytes
// besides. Both stores grow in pieces, never by copying what they hold, so a long
// list needs no second copy of itself while it grows.
class TStringList {
public:
    int Count() const { return static_cast<int>(ends_.size()); }
    // Raises std::bad_alloc when there is no room (also past 4 Gi characters).
    void Add(std::u16string_view text);
    void Clear();
    // A copy of the text at index.
    String operator[](int index) const;

private:
    std::deque<char16_t> chars_;
    std::deque<std::uint32_t> ends_; // where each text ends in chars_
};
