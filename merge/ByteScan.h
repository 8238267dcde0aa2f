// Searches within the short lines of a master list. One pass over sixteen bytes at
// a time beats a library search per field: its start-up costs more than a field.
#pragma once

#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace merge {

// The first byte in data[from, end) that equals a or b, or end.
inline std::size_t FindEither(const char* data, std::size_t from, std::size_t end, char a, char b)
{
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    for (; i + 16 <= end; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const auto hits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb))));
        if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits));
    }
#endif
    for (; i < end; ++i)
        if (data[i] == a || data[i] == b) return i;
    return end;
}

// The first CR or LF in data[from, end), or end.
inline std::size_t FindLineEnd(const char* data, std::size_t from, std::size_t end)
{
    return FindEither(data, from, end, '\r', '\n');
}

// The first byte equal to c in data[0, n), or n.
inline std::size_t FindByte(const char* data, std::size_t n, char c)
{
    return FindEither(data, 0, n, c, c);
}

} // namespace merge
