// The quantity field of a master line read and written as CSV does: a field in
// double quotes may hold the separator (a list with "," as its separator and the
// decimal comma writes 2,5 as "2,5"), and a text that holds the separator is
// written in double quotes. Lines without such fields keep their bytes. With the
// double quote itself as the separator no field can be quoted: every field runs to
// the next separator and texts are written as they are.
#pragma once

#include "platform/core/types.h"

#include <cstddef>
#include <string_view>

namespace merge {

// The length of the quantity field at the start of `tail` (the bytes of a line
// after its first separator). A field that opens with a double quote runs through
// its closing quote ("" inside is a quote of the text) and on to the next
// separator; without a closing quote in the line, and for every other field, the
// field runs to the next separator, or to the end of the line.
std::size_t QuantityFieldEnd(std::string_view tail, char separator);

// True when the field is one pair of double quotes around a text that holds the
// separator: a field that CSV quotes because it must.
bool QuotesHoldSeparator(std::string_view field, char separator);

// The text as a field of the line: in double quotes (a quote in it doubled) when
// it holds the separator and is not already one field in double quotes.
AnsiString AsField(const AnsiString& text, char separator);

} // namespace merge
