// Regional settings from the user's POSIX locale.
#include "platform/core/codepage.h"
#include "platform/core/sysutils.h"

#include <langinfo.h>
#include <locale.h>

#include <string>

namespace {

// nl_langinfo's strftime-style date/time format to the platform's picture format.
String Picture(const std::string& fmt)
{
    // Bytes outside a conversion, and a '%' that ends the text, are copied one to one, each
    // widened to a char16_t; for example "%d.%m.%Y" gives "dd.mm.yyyy".
    String out;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%' || i + 1 >= fmt.size()) {
            out += static_cast<char16_t>(static_cast<unsigned char>(fmt[i]));
            continue;
        }
        // Conversions not listed here add nothing to the picture.
        switch (fmt[++i]) {
        case 'd':
            out += u"dd";
            break;
        case 'e':
            out += u"d";
            break;
        case 'm':
            out += u"mm";
            break;
        case 'y':
            out += u"yy";
            break;
        case 'Y':
            out += u"yyyy";
            break;
        case 'H':
            out += u"hh";
            break;
        // The 12-hour conversion gets the same letters as %H; only the "ampm" that %p adds tells
        // the two clocks apart.
        case 'I':
            out += u"hh";
            break;
        case 'M':
            out += u"nn";
            break;
        case 'S':
            out += u"ss";
            break;
        case 'p':
            out += u"ampm";
            break;
        case 'T':
            out += u"hh:nn:ss";
            break;
        case 'D':
            out += u"mm/dd/yy";
            break;
        case 'F':
            out += u"yyyy-mm-dd";
            break;
        default:
            break;
        }
    }
    return out;
}

// Gives the first UTF-16 unit of the decoded text, so "," yields ','; a null or empty string gives
// the fallback, which for a locale without a thousands separator is '\0'.
char16_t FirstChar(const char* s, char16_t fallback)
{
    if (!s || !*s) return fallback;
    String text = FromUtf8(s);
    return text.empty() ? fallback : text[0];
}

// The first letter that is not d, m or y counts as the separator, so "dd.mm.yyyy" gives '.'; a
// picture of only those letters falls back to '/'.
char16_t DateSeparatorOf(const String& picture)
{
    for (char16_t c : picture)
        if (c != u'd' && c != u'm' && c != u'y') return c;
    return u'/';
}

} // namespace

void LoadRegionalSettings()
{
    // A private locale object: the process-wide C locale stays as it is.
    locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    // The empty name takes each category from the environment (LC_ALL, LC_TIME, LANG); when
    // newlocale fails, the handle is null and the settings of that category keep their earlier
    // values.
    locale_t time = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    TFormatSettings& fs = FormatSettings();
    if (numeric) {
        fs.DecimalSeparator = FirstChar(nl_langinfo_l(RADIXCHAR, numeric), u'.');
        fs.ThousandSeparator = FirstChar(nl_langinfo_l(THOUSEP, numeric), u'\0');
        freelocale(numeric);
    }
    if (time) {
        String date = Picture(nl_langinfo_l(D_FMT, time));
        String clock = Picture(nl_langinfo_l(T_FMT, time));
        // A format made only of unlisted conversions yields an empty picture and leaves the
        // previous format and separator in place.
        if (!date.empty()) {
            fs.ShortDateFormat = date;
            fs.DateSeparator = DateSeparatorOf(date);
        }
        if (!clock.empty()) fs.LongTimeFormat = clock;
        freelocale(time);
    }
}
