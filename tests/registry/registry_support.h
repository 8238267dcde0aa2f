// Shared by the registry tests: a store in a temporary folder, and file helpers.
#pragma once

#include "file_bytes.h"
#include "platform/regstore/filestore.h"
#include "platform/regstore/registry.h"
#include "registry/Formposreg.h"
#include "registry_values.h"
#include "scratch_folder.h"
#include "store_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace regtest {

using testsupport::Fixture;
using testsupport::ReadBytes;
using testsupport::ValueLine;
using testsupport::WriteBytes;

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

inline unsigned Mode(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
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
    // The file's text (UTF-8, LF) whatever its form; Bytes() as they are.
    std::string Text() const { return testsupport::StoreFileText(Bytes()); }
    std::string Bytes() const { return ReadBytes(path_).value_or(""); }

    std::unique_ptr<testsupport::TScratchFolder> scratch_;
    std::string dir_;
    std::string path_;
};

} // namespace regtest
