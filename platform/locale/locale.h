// The user's regional settings, read once at program start.
#pragma once

// Fills FormatSettings() (platform/core/sysutils.h) from the user's locale: its
// decimal separator. Linux: the locale LC_ALL, else LC_NUMERIC, else LANG names, with
// the locale data of Qt; standard error says which separator holds when none can be
// determined. Windows: the user's settings.
void LoadRegionalSettings();
