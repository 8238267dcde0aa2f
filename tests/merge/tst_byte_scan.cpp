// The searches over sixteen bytes at a time agree with a plain search at every
// length and place, across block ends and in the tail behind the last block.
#include "merge/ByteScan.h"

#include <gtest/gtest.h>

#include <string>

TEST(ByteScan, AgreesWithAPlainSearch)
{
    for (std::size_t length = 0; length <= 50; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            std::string text(length, 'x');
            if (at < length) text[at] = at % 2 ? '\r' : '\n';
            for (std::size_t from = 0; from <= length; from += 7) {
                const std::size_t expected = at >= from && at < length ? at : length;
                EXPECT_EQ(merge::FindLineEnd(text.data(), from, length), expected)
                    << length << " " << at << " " << from;
            }
            if (at < length) text[at] = ';';
            EXPECT_EQ(merge::FindByte(text.data(), length, ';'), at) << length << " " << at;
        }
    }
}
