/*
 * Parses and formats decimal numbers with the regional decimal separator of one process-wide
 * TFormatSettings. TryStrToFloat rewrites the text through Normalise into ASCII that
 * std::from_chars reads and applies the sign afterwards; StrToFloat adds an exception on failure.
 * FloatToStr rounds to 15 significant digits with std::to_chars, then lays the digits out in fixed
 * or E notation.
 */
#include "platform/core/sysutils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

TFormatSettings& FormatSettings()
{
    // A function-local static is built on the first call, and every caller shares that one object.
    static TFormatSettings settings;
    return settings;
}

namespace {

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Turns the regional text into the plain ASCII form that std::from_chars reads,
// or gives false when the text is not a number in the accepted syntax.
bool Normalise(const String& text, std::string& out, bool& negative)
{
    // Only this character is taken as a decimal point: with ',' the text "1,5" becomes "1.5",
    // while "1.5" stops at the '.' and fails because text is left over.
    const char16_t sep = FormatSettings().DecimalSeparator;
    std::size_t i = 0, end = text.size();
    while (i < end && text[i] == u' ')
        ++i;
    while (end > i && text[end - 1] == u' ')
        --end;
    negative = false;
    // The sign is kept apart because from_chars takes no leading '+'; it is applied to the parsed
    // value.
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool digits = false, separator = false;
    for (; i < end; ++i) {
        char16_t c = text[i];
        if (IsDigit(c)) {
            out += static_cast<char>(c);
            digits = true;
        } else if (c == sep && !separator) {
            out += '.';
            separator = true;
        } else {
            break;
        }
    }
    // Fails on "", "-" or "," alone; ",5" passes as ".5" and "5," passes as "5.".
    if (!digits) return false;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        out += 'e';
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) out += static_cast<char>(text[i++]);
        bool expDigits = false;
        for (; i < end && IsDigit(text[i]); ++i) {
            out += static_cast<char>(text[i]);
            expDigits = true;
        }
        if (!expDigits) return false;
    }
    return i == end;
}

String Ascii(const std::string& s)
{
    return String(s.begin(), s.end());
}

} // namespace

bool TryStrToFloat(const String& text, double& value)
{
    std::string ascii;
    bool negative = false;
    if (!Normalise(text, ascii, negative)) return false;
    double parsed = 0;
    auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), parsed);
    // An out-of-range value such as "1e999" makes from_chars report an error, so the text is
    // refused.
    if (ec != std::errc() || ptr != ascii.data() + ascii.size()) return false;
    value = negative ? -parsed : parsed;
    return true;
}

double StrToFloat(const String& text)
{
    double value = 0;
    if (!TryStrToFloat(text, value))
        throw EConvertError(u"'" + text + u"' ist kein gültiger Gleitkommawert");
    return value;
}

String FloatToStr(double value)
{
    if (std::isnan(value)) return u"NAN";
    if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
    if (value == 0) return u"0";

    // 15 significant digits, correctly rounded: d.dddddddddddddde[+-]x
    char buf[64];
    auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    std::string sci(buf, res.ptr);
    std::size_t ePos = sci.find('e');
    std::string digits = sci.substr(0, 1) + sci.substr(2, ePos - 2);
    int exponent = std::stoi(sci.substr(ePos + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const char16_t sep = FormatSettings().DecimalSeparator;
    String out = value < 0 ? u"-" : u"";
    // 1e15 prints as "1E15"; 0.00001 (exponent -5) stays in fixed form, while 0.000001 (exponent
    // -6) switches to E notation.
    if (exponent >= 15 || exponent < -5) {
        out += static_cast<char16_t>(digits[0]);
        if (digits.size() > 1) {
            out += sep;
            out += Ascii(digits.substr(1));
        }
        out += u'E';
        out += Ascii(std::to_string(exponent));
        return out;
    }
    if (exponent >= 0) {
        std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
        // With the digits "12" and exponent 3, zeros fill the integer part and give "1200".
        if (digits.size() <= intDigits) {
            out += Ascii(digits) + String(intDigits - digits.size(), u'0');
        } else {
            out += Ascii(digits.substr(0, intDigits));
            out += sep;
            out += Ascii(digits.substr(intDigits));
        }
    } else {
        // With 0.0025 the digits are "25" and the exponent is -3, so two zeros follow the
        // separator.
        out += u'0';
        out += sep;
        out += String(static_cast<std::size_t>(-exponent - 1), u'0');
        out += Ascii(digits);
    }
    return out;
}
