#include "merge/CsvField.h"

#include <algorithm>

namespace merge {

namespace {
// The offset of the quote that closes a field opening at tail[0], or npos.
std::size_t ClosingQuote(std::string_view tail)
{
    for (std::size_t i = 1; i < tail.size(); ++i) {
        if (tail[i] != '"') continue;
        if (i + 1 < tail.size() && tail[i + 1] == '"') {
            ++i; // a doubled quote belongs to the text
            continue;
        }
        return i;
    }
    return std::string_view::npos;
}

// With the double quote itself as the separator, no field can be quoted.
bool FieldsCanBeQuoted(char separator)
{
    return separator != '"';
}

bool IsQuotedPair(std::string_view text)
{
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}
} // namespace

std::size_t QuantityFieldEnd(std::string_view tail, char separator)
{
    std::size_t from = 0;
    if (FieldsCanBeQuoted(separator) && !tail.empty() && tail.front() == '"') {
        const std::size_t close = ClosingQuote(tail);
        if (close != std::string_view::npos) from = close + 1;
    }
    return std::min(tail.find(separator, from), tail.size());
}

bool QuotesHoldSeparator(std::string_view field, char separator)
{
    return FieldsCanBeQuoted(separator) && IsQuotedPair(field) &&
           field.substr(1, field.size() - 2).find(separator) != std::string_view::npos;
}

AnsiString AsField(const AnsiString& text, char separator)
{
    if (!FieldsCanBeQuoted(separator) || text.find(separator) == AnsiString::npos ||
        IsQuotedPair(text))
        return text;
    AnsiString field = "\"";
    for (const char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    field += '"';
    return field;
}

} // namespace merge
