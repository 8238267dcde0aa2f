// Regional settings from the user's locale on Windows (GetLocaleInfoEx).
#include "platform/core/sysutils.h"

#include "platform/core/win/text_win.h"
#include "platform/core/win/win32.h"

namespace {

String Info(LCTYPE type)
{
    wchar_t buffer[128] = {};
    // The returned count includes the terminating null, so 0 (failure) and 1 (empty value) both
    // give an empty text and the null is dropped.
    const int n = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 128);
    if (n <= 1) return {};
    return win::FromWide(buffer, static_cast<std::size_t>(n - 1));
}

// A Windows date or time picture ("dd.MM.yyyy", "HH:mm:ss", "h:mm tt") in the
// platform's picture letters: m is the month, n the minute, h either hour, ampm.
String Picture(const String& windows, bool time)
{
    String out;
    // Works on runs of one letter, so "HH:mm:ss" with time set gives "hh:nn:ss", and "h:mm tt"
    // gives "h:nn ampm".
    for (std::size_t i = 0; i < windows.size();) {
        const char16_t c = windows[i];
        std::size_t run = 1;
        while (i + run < windows.size() && windows[i + run] == c)
            ++run;
        // The letter run is ignored here; the text up to the next quote is copied as is, and an
        // unclosed quote takes the rest of the picture.
        if (c == u'\'') {
            // Quoted literal text; two quotes stand for one.
            std::size_t j = i + 1;
            while (j < windows.size() && windows[j] != u'\'')
                out += windows[j++];
            i = j + 1;
            continue;
        }
        String letters(run, c);
        switch (c) {
        case u'd':
        case u'y':
        case u's':
            break;
        case u'M':
            letters.assign(run, u'm');
            break;
        case u'm':
            letters.assign(run, time ? u'n' : u'm');
            break;
        case u'H':
        case u'h':
            letters.assign(run, u'h');
            break;
        case u't':
            letters = u"ampm";
            break;
        case u'g':
            letters.clear(); // era
            break;
        default:
            break;
        }
        out += letters;
        i += run;
    }
    return out;
}

char16_t FirstChar(const String& text, char16_t fallback)
{
    return text.empty() ? fallback : text[0];
}

char16_t SeparatorOf(const String& picture, char16_t fallback)
{
    // After Picture every picture letter is lowercase, so the first other character is the
    // separator: "dd.mm.yyyy" gives '.'.
    for (char16_t c : picture)
        if (!(c >= u'a' && c <= u'z')) return c;
    return fallback;
}

} // namespace

// Overwrites fields of the shared FormatSettings(); fields the locale does not supply keep their
// earlier values.
void LoadRegionalSettings()
{
    TFormatSettings& fs = FormatSettings();
    fs.DecimalSeparator = FirstChar(Info(LOCALE_SDECIMAL), u'.');
    // A locale without a thousands separator leaves a null character here.
    fs.ThousandSeparator = FirstChar(Info(LOCALE_STHOUSAND), u'\0');
    const String date = Picture(Info(LOCALE_SSHORTDATE), false);
    const String clock = Picture(Info(LOCALE_STIMEFORMAT), true);
    // An empty picture means the lookup failed, so the current format and separator stay.
    if (!date.empty()) {
        fs.ShortDateFormat = date;
        fs.DateSeparator = SeparatorOf(date, u'/');
    }
    if (!clock.empty()) {
        fs.LongTimeFormat = clock;
        fs.TimeSeparator = SeparatorOf(clock, u':');
    }
}
