// TRegistry over the registry of Windows (the build's Wine prefix), in a scratch key
// of its own below HKEY_CURRENT_USER: the same semantics as the Linux store, and the
// values an existing installation wrote read with their types and meaning.
#include "platform/core/codepage.h"
#include "platform/core/win/win32.h"
#include "platform/regstore/registry.h"
#include "unique_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RegistryWin : public ::testing::Test {
protected:
    // A key of its own, removed afterwards, so that no run finds what another left.
    RegistryWin() : key_(u"Software\\MorvekTests\\" + FromUtf8(testsupport::UniqueName()))
    {
        TRegistry reg;
        reg.OpenKey(key_, true);
    }
    ~RegistryWin() override { TRegistry().DeleteKey(key_); }
    String key_;
};

TEST_F(RegistryWin, TextsNumbersAndTheirErrors)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key_, false));
    reg.WriteString(u"Pfad", u"C:\\Daten\\Müller\\");
    reg.WriteInteger(u"Modus", -1);
    reg.WriteBool(u"Lockup", true);
    EXPECT_EQ(reg.ReadString(u"Pfad"), u"C:\\Daten\\Müller\\");
    EXPECT_EQ(reg.ReadInteger(u"Modus"), -1);
    EXPECT_TRUE(reg.ReadBool(u"Lockup"));
    // Missing: an empty text, but an error for a number.
    EXPECT_EQ(reg.ReadString(u"Fehlt"), u"");
    EXPECT_THROW(reg.ReadInteger(u"Fehlt"), ERegistryException);
    // Mistyped either way.
    EXPECT_THROW(reg.ReadString(u"Modus"), ERegistryException);
    EXPECT_THROW(reg.ReadInteger(u"Pfad"), ERegistryException);
    // A write replaces a value of another type.
    reg.WriteString(u"Modus", u"2");
    EXPECT_EQ(reg.ReadString(u"Modus"), u"2");
    // Texts end at the first NUL, as the Linux store reads them.
    reg.WriteString(u"Null", String(u"ab\0cd", 5));
    EXPECT_EQ(reg.ReadString(u"Null"), u"ab");
}

TEST_F(RegistryWin, KeysOpenCreateAndExist)
{
    TRegistry reg;
    const String sub = key_ + u"\\Neu\\Tiefer";
    EXPECT_FALSE(reg.KeyExists(sub));
    EXPECT_FALSE(reg.OpenKey(sub, false));
    EXPECT_THROW(reg.WriteString(u"x", u"y"), ERegistryException); // no key open
    EXPECT_TRUE(reg.OpenKey(u"\\" + sub + u"\\", true));
    EXPECT_TRUE(reg.KeyExists(sub));
    EXPECT_FALSE(reg.OpenKey(key_ + u"\\\\Leer", true)); // an empty component
    reg.RootKey = 0x80000002u;                           // only HKEY_CURRENT_USER exists
    EXPECT_FALSE(reg.KeyExists(sub));
}

// What an existing installation wrote with the system's own tools: REG_SZ and
// REG_EXPAND_SZ texts (the latter unexpanded), REG_DWORD switches and mode.
TEST_F(RegistryWin, ReadsWhatTheSystemWrote)
{
    const std::string key = "HKCU\\" + std::string(key_.begin(), key_.end());
    const std::string reg = "reg add \"" + key + "\" /f /v ";
    ASSERT_EQ(std::system((reg + "Pfad /t REG_SZ /d \"C:\\Ausgabe\\\\\" >NUL").c_str()), 0);
    {
        // cmd would expand %TEMP% on the command line: this one comes from the API.
        WinHKEY opened = nullptr;
        const std::wstring path(key_.begin(), key_.end());
        ASSERT_EQ(::RegOpenKeyExW(win::kCurrentUser, path.c_str(), 0, KEY_SET_VALUE, &opened), 0);
        const wchar_t text[] = L"%TEMP%\\x.csv";
        ASSERT_EQ(::RegSetValueExW(opened, L"Export_Datei", 0, 2 /* REG_EXPAND_SZ */,
                                   reinterpret_cast<const BYTE*>(text), sizeof text),
                  0);
        ::RegCloseKey(opened);
    }
    ASSERT_EQ(std::system((reg + "Nur_Geraet /t REG_DWORD /d 5 >NUL").c_str()), 0);
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(key_, false));
    EXPECT_EQ(r.ReadString(u"Pfad"), u"C:\\Ausgabe\\");
    EXPECT_EQ(r.ReadString(u"Export_Datei"), u"%TEMP%\\x.csv");
    EXPECT_TRUE(r.ReadBool(u"Nur_Geraet"));
    EXPECT_EQ(r.ReadInteger(u"Nur_Geraet"), 5);
}

} // namespace
