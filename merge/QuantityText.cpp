#include "merge/QuantityText.h"

#include "platform/core/codepage.h"
#include "platform/core/sysutils.h"

#include <cmath>

namespace merge {
namespace {

// Converts the text (quotes stripped when quoting is on); false when it is no number.
bool ToNumber(String text, bool quoted, double& value)
{
    if (quoted) text = text.size() < 2 ? String() : text.substr(1, text.size() - 2);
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

NewQuantity NewQuantityText(int Modus, bool Anfuehrzeichen, const String& deviceEntry,
                            std::string_view masterField)
{
    NewQuantity result;
    if (Modus == 0) {
        result.text = ToAnsi(deviceEntry);
        return result;
    }
    double device = 0;
    double master = 0;
    result.deviceBad = !ToNumber(deviceEntry, Anfuehrzeichen, device);
    result.masterBad = !ToNumber(FromAnsi(masterField), Anfuehrzeichen, master);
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
    return result;
}

AnsiString MissingKeyLine(const String& key, char separator, const String& quantity)
{
    return ToAnsi(key) + separator + ToAnsi(quantity) + "\r\n";
}

AnsiString BadQuantityLine(const String& key, char separator)
{
    return ToAnsi(key) + separator + "Menge falsch\r\n";
}

} // namespace merge
