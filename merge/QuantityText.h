// The new quantity text of a master line whose key matched a device key.
#pragma once

#include "platform/core/types.h"

#include <string_view>

namespace merge {

struct NewQuantity {
    AnsiString text;        // written in place of the line's quantity field
    bool deviceBad = false; // the device quantity is no number ("Menge falsch")
    bool masterBad = false; // the master quantity is no number ("Menge falsch")
};

// Modus 0 ("Überschreiben") writes the device entry as it is; 1 ("Addieren") adds
// the device number to the master number; every other index (2 "Subtrahieren",
// -1 none) subtracts it. With quoting, the device entry loses its first and last
// character (the quotes the run put around it) and the master field a pair of
// double quotes where it has one (first and last character both '"'), before the
// conversion; the result is put in double quotes. A text that does not convert
// counts as 0. A result beyond the range of numbers makes the device quantity bad:
// the master number stays. Without quoting, a master field in double quotes that
// hold the separator loses them too; a text written that holds the separator is
// put in double quotes (see CsvField.h).
NewQuantity NewQuantityText(int Modus, bool Anfuehrzeichen, char separator,
                            const String& deviceEntry, std::string_view masterField);

// The side file's lines, each ended by CR LF; a quantity that holds the separator
// in double quotes.
AnsiString MissingKeyLine(const String& key, char separator, const String& quantity);
AnsiString BadQuantityLine(const String& key, char separator);

} // namespace merge
