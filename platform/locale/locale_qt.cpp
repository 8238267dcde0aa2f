// Regional settings on Linux from the locale named by LC_ALL, LC_NUMERIC or LANG,
// with the locale data Qt carries (CLDR): a locale the C library has not been
// generated for on this machine (de_AT before locale-gen) has its decimal comma all
// the same.
#include "platform/locale/locale.h"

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

} // namespace

void LoadRegionalSettings()
{
    TFormatSettings& fs = FormatSettings();
    const Found numeric = FindLocale("LC_NUMERIC");
    fs.DecimalSeparator = Text(numeric.locale.decimalPoint()).front();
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
}
