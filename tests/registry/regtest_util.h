// Shared by the registry tests: a store in a temporary folder, and file helpers.
#pragma once

#include "platform/registry.h"
#include "platform/regstore.h"
#include "registry/Formposreg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace regtest {

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A store that cannot be read: every key reads as absent and none opens for
// writing, loads keep the value they were given, a save reports success.
inline void ExpectReadsAsEmpty(const String& key)
{
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists(key));
    EXPECT_FALSE(reg.OpenKey(key, true));
    TFormPosReg store;
    String text = u"vorher";
    EXPECT_FALSE(store.LoadString(key, u"Pfad", text));
    EXPECT_EQ(text, u"vorher");
    std::int32_t modus = 2;
    EXPECT_FALSE(store.LoadInteger(key, u"Modus", modus));
    EXPECT_EQ(modus, 2);
    EXPECT_TRUE(store.SaveString(key, u"Pfad", u"neu"));
}

inline std::string Fixture(const std::string& name)
{
    return ReadBytes(std::string(MORVEK_TEST_DATA) + "/registry/" + name);
}

inline unsigned Mode(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// The line of a value in the store's text ("\"Name\"=..."), or empty when the
// section holds no such value. `section` is the key path below the root.
inline std::string ValueLine(const std::string& text, const std::string& section,
                             const std::string& name)
{
    std::istringstream in(text);
    std::string line;
    bool inSection = false;
    const std::string header = "[HKEY_CURRENT_USER\\" + section + "]";
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            inSection = line == header;
            continue;
        }
        if (inSection && line.rfind("\"" + name + "\"=", 0) == 0) return line;
    }
    return {};
}

// A store file in a fresh temporary folder, used for the duration of a test.
class TempStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "morvek-reg-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/morvek-csv/HKEY_CURRENT_USER.reg";
        plat::SetRegistryFileForTesting(path_);
    }
    void TearDown() override
    {
        plat::SetRegistryFileForTesting("");
        std::error_code ec;
        std::filesystem::permissions(dir_ + "/morvek-csv", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    void Seed(const std::string& text) { WriteBytes(path_, text); }
    std::string Text() const { return ReadBytes(path_); }

    std::string dir_;
    std::string path_;
};

} // namespace regtest
