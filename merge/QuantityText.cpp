#include "merge/QuantityText.h"

#include "merge/CsvField.h"

#include "platform/core/codepage.h"
#include "platform/core/sysutils.h"

#include <cmath>

namespace merge {
namespace {

// The device entry: the run put the quote text around it, so its first and last
// character go.
String WithoutRunQuotes(const String& text)
{
    return text.size() < 2 ? String() : text.substr(1, text.size() - 2);
}

// The master quantity loses a pair of double quotes only where it has one: a
// spreadsheet that quotes its text cells writes a number cell without them
// ("00012345";150;"Dübel"), and stripping two characters of it made 150 a 5.
String WithoutOwnQuotes(const String& text)
{
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
        return text.substr(1, text.size() - 2);
    return text;
}

// Converts the text; false when it is no number.
bool ToNumber(const String& text, double& value)
{
    value = 0;
    try {
        if (TryStrToFloat(text, value)) return true;
    } catch (...) {
        // Whatever the conversion raises counts as a failed conversion.
    }
    value = 0;
    return false;
}

} // namespace

NewQuantity NewQuantityText(int Modus, bool Anfuehrzeichen, char separator,
                            const String& deviceEntry, std::string_view masterField)
{
    NewQuantity result;
    if (Modus == 0) {
        result.text = AsField(ToAnsi(deviceEntry), separator);
        return result;
    }
    double device = 0;
    double master = 0;
    const String masterText = FromAnsi(masterField);
    result.deviceBad =
        !ToNumber(Anfuehrzeichen ? WithoutRunQuotes(deviceEntry) : deviceEntry, device);
    // Without quoting, quotes are the field's only where CSV needs them: around a
    // text that holds the separator ("2,5" in a list separated by ",").
    const bool ownQuotes = Anfuehrzeichen || QuotesHoldSeparator(masterField, separator);
    result.masterBad = !ToNumber(ownQuotes ? WithoutOwnQuotes(masterText) : masterText, master);
    double value = Modus == 1 ? master + device : master - device;
    if (!std::isfinite(value)) {
        // Two numbers whose sum lies beyond the range of numbers: the device quantity
        // counts as bad, as one that is no number does, so the line keeps its number
        // instead of getting "INF".
        result.deviceBad = true;
        value = master;
    }
    result.text = ToAnsi(FloatToStr(value));
    if (Anfuehrzeichen) result.text = '"' + result.text + '"';
    result.text = AsField(result.text, separator); // 12,5 in a list separated by ","
    return result;
}

AnsiString MissingKeyLine(const String& key, char separator, const String& quantity)
{
    return ToAnsi(key) + separator + AsField(ToAnsi(quantity), separator) + "\r\n";
}

AnsiString BadQuantityLine(const String& key, char separator)
{
    return ToAnsi(key) + separator + "Menge falsch\r\n";
}

} // namespace merge
