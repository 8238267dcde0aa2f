// Regional settings from the user's locale on Windows (GetLocaleInfoEx).
#include "platform/locale/locale.h"

#include "platform/core/sysutils.h"
#include "platform/core/win/text_win.h"
#include "platform/core/win/win32.h"

namespace {

String Info(LCTYPE type)
{
    wchar_t buffer[128] = {};
    const int n = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 128);
    // n counts the terminating null: 0 is a failure and 1 an empty value, and both give empty
    // text.
    if (n <= 1) return {};
    return win::FromWide(buffer, static_cast<std::size_t>(n - 1));
}

char16_t FirstChar(const String& text, char16_t fallback)
{
    return text.empty() ? fallback : text[0];
}

} // namespace

void LoadRegionalSettings()
{
    // Without a separator from the system, '.' is used.
    FormatSettings().DecimalSeparator = FirstChar(Info(LOCALE_SDECIMAL), u'.');
}
