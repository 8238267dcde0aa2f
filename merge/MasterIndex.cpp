// The index pass of the master list merge: the whole list on the merge's thread, or
// a large one in two halves on two threads.
#include "merge/MasterIndex.h"

#include "merge/LineSplitter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <thread>
#include <vector>

namespace {

using namespace merge;

std::int64_t splitIndexFrom = kSplitIndexFrom;
// Test seam: the indexing fails to allocate at the first line at or after this offset.
std::atomic<std::uint64_t> failIndexAt{std::numeric_limits<std::uint64_t>::max()};

void CheckInjectedAllocationFailure(std::uint64_t lineOffset, std::uint64_t failAt)
{
    if (lineOffset >= failAt) throw std::bad_alloc();
}

struct Piece {
    std::vector<KeyPlan::Hit> hits;
    std::uint64_t lines = 0;
    bool failed = false;
    ByteDigest digest; // of the bytes the piece was indexed from
};

// The first byte after a line feed at or after the middle (a line feed always
// ends a line, alone or after a CR); 0 when there is none in reach.
std::uint64_t SplitPoint(const InputFile& in, std::int64_t size)
{
    std::vector<char> window(static_cast<std::size_t>(std::min<std::int64_t>(size, 1 << 16)));
    const auto middle = static_cast<std::uint64_t>(size / 2);
    const std::int64_t got = in.ReadAt(middle, window.data(), window.size());
    if (got <= 0) return 0;
    const void* lf = std::memchr(window.data(), '\n', static_cast<std::size_t>(got));
    if (!lf) return 0;
    const std::uint64_t split =
        middle + static_cast<std::uint64_t>(static_cast<const char*>(lf) - window.data()) + 1;
    return split < static_cast<std::uint64_t>(size) ? split : 0;
}

void IndexPiece(const InputFile& in, const KeyPlan& plan, std::uint64_t begin, std::uint64_t end,
                Piece& piece)
{
    std::uint64_t pos = begin;
    LineSplitter lines(
        [&](char* buffer, std::size_t n) -> std::int64_t {
            if (pos >= end) return 0;
            const std::int64_t got = in.ReadAt(
                pos, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(n, end - pos)));
            if (got > 0) {
                pos += static_cast<std::uint64_t>(got);
                piece.digest.Add(buffer, static_cast<std::size_t>(got));
            }
            return got;
        },
        begin, end - begin);
    MasterLine line;
    KeyPlan::Hit hit;
    const std::uint64_t failAt = failIndexAt.load();
    piece.hits.reserve(plan.DistinctKeys() / 2 + 16);
    while (lines.Next(line)) {
        CheckInjectedAllocationFailure(line.offset, failAt);
        if (plan.Classify(line.content, line.offset, piece.lines, hit))
            piece.hits.push_back(std::move(hit));
        ++piece.lines;
    }
    piece.failed = lines.Failed();
}

} // namespace

bool merge::IndexMasterList(InputFile& in, KeyPlan& plan, std::uint64_t& split,
                            ByteDigest (&indexed)[2])
{
    const std::int64_t size = in.Size();
    split = size >= splitIndexFrom ? SplitPoint(in, size) : 0;
    if (split == 0) {
        const std::uint64_t failAt = failIndexAt.load();
        LineSplitter lines(
            [&](char* buffer, std::size_t n) {
                const std::int64_t got = in.ReadInto(buffer, n);
                if (got > 0) indexed[0].Add(buffer, static_cast<std::size_t>(got));
                return got;
            },
            0, static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)));
        MasterLine line;
        while (lines.Next(line)) {
            CheckInjectedAllocationFailure(line.offset, failAt);
            plan.AddLine(line.content, line.offset);
        }
        return !in.Failed();
    }
    // Two halves at a line start, indexed side by side; the plan takes the
    // second half's lines after the first half's. The other half's thread is
    // joined however this half ends, and what it threw is thrown here.
    Piece first, second;
    std::exception_ptr otherFailed;
    {
        std::jthread other([&] {
            try {
                IndexPiece(in, plan, split, static_cast<std::uint64_t>(size), second);
            } catch (...) {
                otherFailed = std::current_exception();
            }
        });
        IndexPiece(in, plan, 0, split, first);
    }
    if (otherFailed) std::rethrow_exception(otherFailed);
    if (first.failed || second.failed) return false;
    indexed[0] = first.digest;
    indexed[1] = second.digest;
    plan.ReserveLines(first.hits.size() + second.hits.size());
    plan.AddHits(first.hits, 0, first.lines);
    plan.AddHits(second.hits, first.lines, second.lines);
    return true;
}

void merge::testing::SetSplitIndexFrom(std::int64_t bytes)
{
    splitIndexFrom = bytes;
}

void merge::testing::FailIndexAllocationAt(std::int64_t offset)
{
    failIndexAt =
        offset < 0 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(offset);
}
