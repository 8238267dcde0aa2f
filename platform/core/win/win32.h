// The one way into <windows.h> for the Windows side of the platform layer.
//
// <windows.h> defines names that the platform layer uses for its own things:
// - DeleteFile, MoveFile, CopyFile, ReplaceFile (files.h) and LoadString (the
//   settings store's method) are macros for their A/W forms: undefined here, the
//   Win32 functions are called by their W names;
// - HKEY and the HKEY_* root keys (registry.h): the Win32 handle type is renamed to
//   WinHKEY while <windows.h> is read, and the root key macros are undefined (use
//   win::kCurrentUser);
// - REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD (regfile.h): undefined,
//   the regfile.h constants carry the same values.
// No header that shell/, registry/, device/ or merge/ include includes this one.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif

// Every Win32 header the Windows side needs comes in here, while HKEY is renamed.
#define HKEY WinHKEY
// <shellapi.h> needs <windows.h> before it, so the two are not sorted.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#undef HKEY

#undef DeleteFile
#undef MoveFile
#undef CopyFile
#undef ReplaceFile
#undef LoadString

#undef HKEY_CLASSES_ROOT
#undef HKEY_CURRENT_USER
#undef HKEY_LOCAL_MACHINE
#undef HKEY_USERS
#undef HKEY_PERFORMANCE_DATA
#undef HKEY_PERFORMANCE_TEXT
#undef HKEY_PERFORMANCE_NLSTEXT
#undef HKEY_CURRENT_CONFIG
#undef HKEY_DYN_DATA
#undef HKEY_CURRENT_USER_LOCAL_SETTINGS

#undef REG_NONE
#undef REG_SZ
#undef REG_EXPAND_SZ
#undef REG_BINARY
#undef REG_DWORD

namespace win {
// HKEY_CURRENT_USER as <windows.h> spells it: the value sign-extended to a handle.
inline const WinHKEY kCurrentUser =
    reinterpret_cast<WinHKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000001)));
} // namespace win
