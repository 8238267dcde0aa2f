// Regional settings on Linux from the locale named by LC_ALL, LC_NUMERIC/LC_TIME or
// LANG, with the locale data Qt carries (CLDR): a locale the C library has not been
// generated for on this machine (de_AT before locale-gen) has its decimal comma all
// the same.
#include "platform/core/codepage.h"
#include "platform/core/sysutils.h"

#include <QLocale>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The locale name the POSIX variables give a category: the first one set and not
// empty of LC_ALL, the category's own, LANG; without codeset and modifier
// ("de_AT.UTF-8@euro" is de_AT). Empty when none is set.
std::string LocaleName(const char* category)
{
    for (const char* variable : {"LC_ALL", category, "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        std::string name = value;
        name = name.substr(0, name.find_first_of(".@"));
        return name;
    }
    return {};
}

struct Found {
    QLocale locale = QLocale::c();
    std::string name;  // as the variables gave it
    bool known = true; // false: no name at all, or one without locale data
};

Found FindLocale(const char* category)
{
    Found found;
    found.name = LocaleName(category);
    if (found.name.empty()) {
        found.known = false;
    } else if (found.name != "C" && found.name != "POSIX") {
        found.locale = QLocale(QString::fromStdString(found.name));
        found.known = found.locale.language() != QLocale::C;
    }
    return found;
}

String Text(const QString& s)
{
    return String(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

// A Qt date or time format ("dd.MM.yy", "HH:mm:ss t", "h:mm:ss AP") in the
// platform's picture letters: m is the month, n the minute, h either hour, ampm;
// the time zone is dropped.
String Picture(const QString& qt, bool time)
{
    const String in = Text(qt);
    String out;
    for (std::size_t i = 0; i < in.size();) {
        const char16_t c = in[i];
        std::size_t run = 1;
        while (i + run < in.size() && in[i + run] == c)
            ++run;
        if (c == u'\'') {
            // Quoted literal text; two quotes stand for one.
            std::size_t j = i + 1;
            while (j < in.size() && in[j] != u'\'')
                out += in[j++];
            i = j + 1;
            continue;
        }
        String letters(run, c);
        switch (c) {
        case u'M':
            letters.assign(run, u'm');
            break;
        case u'm':
            letters.assign(run, time ? u'n' : u'm');
            break;
        case u'H':
            letters.assign(run, u'h');
            break;
        case u'A':
        case u'a':
            letters = u"ampm";
            if (i + run < in.size() && (in[i + run] == u'P' || in[i + run] == u'p'))
                ++i; // "AP" or "ap"
            break;
        case u't':
            letters.clear(); // the time zone
            break;
        default:
            break;
        }
        out += letters;
        i += run;
    }
    while (!out.empty() && out.back() == u' ')
        out.pop_back();
    return out;
}

char16_t SeparatorOf(const String& picture, char16_t fallback)
{
    for (char16_t c : picture)
        if (!(c >= u'a' && c <= u'z')) return c;
    return fallback;
}

} // namespace

void LoadRegionalSettings()
{
    TFormatSettings& fs = FormatSettings();
    const Found numeric = FindLocale("LC_NUMERIC");
    fs.DecimalSeparator = Text(numeric.locale.decimalPoint()).front();
    const String group = Text(numeric.locale.groupSeparator());
    fs.ThousandSeparator = group.empty() ? u'\0' : group.front();
    if (!numeric.known) {
        // Nobody else would tell: every quantity with the other separator would be
        // a bad quantity.
        const std::string which =
            numeric.name.empty() ? "Kein Gebietsschema eingestellt (LC_ALL, LC_NUMERIC und LANG "
                                   "sind leer)"
                                 : "Das Gebietsschema „" + numeric.name + "“ ist unbekannt";
        std::fprintf(stderr, "Morvek CSV: %s; als Dezimaltrennzeichen gilt „%s“.\n", which.c_str(),
                     ToUtf8(String(1, fs.DecimalSeparator)).c_str());
        std::fflush(stderr);
    }
    const Found time = FindLocale("LC_TIME");
    const String date = Picture(time.locale.dateFormat(QLocale::ShortFormat), false);
    const String clock = Picture(time.locale.timeFormat(QLocale::LongFormat), true);
    if (!date.empty()) {
        fs.ShortDateFormat = date;
        fs.DateSeparator = SeparatorOf(date, u'/');
    }
    if (!clock.empty()) {
        fs.LongTimeFormat = clock;
        fs.TimeSeparator = SeparatorOf(clock, u':');
    }
}
