// The number conversions with German and English regional settings.
//
// Text to number: the text is taken from the ANSI code page. TryStrToFloat must
// accept exactly what the grammar below accepts (an accepted text of the grammar
// may fail only when its value lies outside the range of a double), give the
// value the C library reads from the same number, and StrToFloat must raise just
// when TryStrToFloat fails.
//
// Number to text: the first eight bytes, and the value of an accepted text, as a
// double: FloatToStr gives a text of the grammar that reads back to the value
// rounded to 15 significant digits, and that value prints the same text again
// (unless that rounding leaves the range of a double).
#include "FuzzScratch.h"

#include "platform/core/codepage.h"
#include "platform/core/sysutils.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using namespace fuzzsupport;

// The grammar: blanks* [sign] number [exponent] blanks*, where number is digits
// with at most one decimal separator anywhere among them (at least one digit) and
// exponent is "E" or "e", an optional sign and at least one digit. On success
// gives the number in the C library's syntax.
bool Grammar(const String& text, char16_t separator, std::string& c)
{
    std::size_t i = 0;
    const auto at = [&](auto pred) { return i < text.size() && pred(text[i]); };
    const auto digit = [](char16_t ch) { return ch >= u'0' && ch <= u'9'; };
    const auto sign = [](char16_t ch) { return ch == u'+' || ch == u'-'; };
    c.clear();
    while (at([](char16_t ch) { return ch == u' '; }))
        ++i;
    if (at(sign)) c += static_cast<char>(text[i++]);
    int digits = 0, separators = 0;
    for (;; ++i) {
        if (at(digit)) {
            c += static_cast<char>(text[i]);
            ++digits;
        } else if (separators == 0 && at([&](char16_t ch) { return ch == separator; })) {
            c += '.';
            ++separators;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (at([](char16_t ch) { return ch == u'e' || ch == u'E'; })) {
        c += 'e';
        ++i;
        if (at(sign)) c += static_cast<char>(text[i++]);
        int expDigits = 0;
        for (; at(digit); ++i, ++expDigits)
            c += static_cast<char>(text[i]);
        if (expDigits == 0) return false;
    }
    while (at([](char16_t ch) { return ch == u' '; }))
        ++i;
    return i == text.size();
}

bool SameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckTextToNumber(const String& text, char16_t separator)
{
    std::string c;
    const bool grammar = Grammar(text, separator, c);
    double value = 12345;
    const bool accepted = TryStrToFloat(text, value);
    FUZZ_CHECK(!accepted || grammar);
    if (grammar) {
        errno = 0;
        const double expected = std::strtod(c.c_str(), nullptr);
        const bool inRange = errno != ERANGE;
        FUZZ_CHECK(accepted || !inRange);
        if (accepted && inRange) FUZZ_CHECK(SameDouble(value, expected));
    }
    bool raised = false;
    try {
        const double strict = StrToFloat(text);
        FUZZ_CHECK(!accepted || SameDouble(strict, value));
    } catch (const EConvertError&) {
        raised = true;
    }
    FUZZ_CHECK(raised == !accepted);
}

void CheckNumberToText(double x, char16_t separator)
{
    const String text = FloatToStr(x);
    if (!std::isfinite(x)) return;
    std::string c;
    FUZZ_CHECK(Grammar(text, separator, c));
    char rounded[64];
    std::snprintf(rounded, sizeof rounded, "%.14e", x);
    const double expected = std::strtod(rounded, nullptr);
    double back = 0;
    // The largest doubles round to 15 digits above the largest double (DBL_MAX
    // prints as 1,79769313486232E308): such a text reads as out of range, so there
    // is no value to read back.
    if (std::isinf(expected)) {
        FUZZ_CHECK(!TryStrToFloat(text, back));
        return;
    }
    FUZZ_CHECK(TryStrToFloat(text, back));
    FUZZ_CHECK(back == expected);
    FUZZ_CHECK(FloatToStr(back) == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const String text = FromAnsi(std::string_view(reinterpret_cast<const char*>(data), size));
    double bits = 0;
    std::memcpy(&bits, data, std::min(size, sizeof bits));
    for (const bool german : {true, false}) {
        FormatSettings().DecimalSeparator = german ? u',' : u'.';
        const char16_t sep = FormatSettings().DecimalSeparator;
        CheckTextToNumber(text, sep);
        CheckNumberToText(bits, sep);
        double value = 0;
        if (TryStrToFloat(text, value)) CheckNumberToText(value, sep);
    }
    return 0;
}
