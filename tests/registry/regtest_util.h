// Shared by the registry tests: a store in a temporary folder, and file helpers.
#pragma once

#include "file_bytes.h"
#include "platform/registry/registry.h"
#include "platform/registry/filestore.h"
#include "registry/Formposreg.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace regtest {

inline std::string ReadBytes(const std::string& path)
{
    return testsupport::ReadFileBytes(path);
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    testsupport::WriteFileBytes(path, bytes);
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
        scratch_ = std::make_unique<testsupport::TScratchFolder>("morvek-reg");
        dir_ = scratch_->path().string();
        path_ = dir_ + "/morvek-csv/HKEY_CURRENT_USER.reg";
        plat::SetRegistryFileForTesting(path_);
    }
    // The folder goes last; a test may have left it read-only.
    void TearDown() override
    {
        plat::SetRegistryFileForTesting("");
        scratch_.reset();
    }
    void Seed(const std::string& text) { WriteBytes(path_, text); }
    std::string Text() const { return ReadBytes(path_); }

    std::unique_ptr<testsupport::TScratchFolder> scratch_;
    std::string dir_;
    std::string path_;
};

} // namespace regtest
