// Regional settings and the locale-dependent number conversions.
#pragma once

#include "platform/core/types.h"

// The user's regional settings. Read once at program start (LoadRegionalSettings,
// platform/locale/locale.h); tests assign fields directly.
struct TFormatSettings {
    char16_t DecimalSeparator = u'.';
};

TFormatSettings& FormatSettings();

// Text to number: optional blanks, optional sign, decimal digits with at most one
// regional decimal separator, optional exponent ("E"/"e", optional sign, digits),
// optional blanks; nothing else. No thousands separators; the empty text fails.
bool TryStrToFloat(const String& text, double& value);
// As TryStrToFloat; raises EConvertError on failure.
double StrToFloat(const String& text);

// Number to text in the general format with at most 15 significant digits: no
// trailing zeros, no separator for whole numbers, the regional decimal separator
// otherwise; scientific notation ("1,5E20", "1E-7") when the number needs more than
// 15 digits before the separator or is below 0.00001 in magnitude.
String FloatToStr(double value);
