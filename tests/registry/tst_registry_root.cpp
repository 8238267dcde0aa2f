// The test root of TRegistry: with a root set, every key path lies below it. Runs
// against whatever store TRegistry stands on.
#include "platform/regstore/registry.h"
#include "registry/Formposreg.h"
#include "scratch_registry.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The root of the running test: CTest runs the tests of this file side by side in
// one store, so each has a root of its own.
String TestRoot()
{
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return u"Software\\MorvekTests\\Wurzel_" + String(name.begin(), name.end());
}

// Removes the key in front of and after a test that works at the real root.
class RegistryRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = TestRoot();
        TearDown();
    }
    void TearDown() override
    {
        plat::testing::SetRegistryRootForTesting(String());
        TRegistry().DeleteKey(root_);
    }
    String root_;
};

TEST_F(RegistryRoot, EveryKeyPathLiesBelowTheRoot)
{
    plat::testing::SetRegistryRootForTesting(root_);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(u"Software\\Varnholt\\Morvek_CSV\\Startwerte", true));
        reg.WriteString(u"Pfad", u"/daten/");
        reg.WriteInteger(u"Modus", 2);
        EXPECT_TRUE(reg.KeyExists(u"\\Software\\Varnholt")) << "a leading backslash as well";
        EXPECT_TRUE(reg.KeyExists(u"")) << "the empty path names the root itself";
        EXPECT_TRUE(reg.OpenKey(u"Software\\Varnholt\\Morvek_CSV\\Startwerte", false));
        EXPECT_EQ(reg.ReadString(u"Pfad"), u"/daten/");
        EXPECT_EQ(reg.ReadInteger(u"Modus"), 2);
    }
    plat::testing::SetRegistryRootForTesting(String());
    TRegistry reg;
    EXPECT_TRUE(reg.KeyExists(root_ + u"\\Software\\Varnholt\\Morvek_CSV\\Startwerte"));
    ASSERT_TRUE(reg.OpenKey(root_ + u"\\Software\\Varnholt\\Morvek_CSV\\Startwerte", false));
    EXPECT_EQ(reg.ReadString(u"Pfad"), u"/daten/");
}

TEST_F(RegistryRoot, DeleteKeyRemovesTheKeyWithItsSubkeysOnly)
{
    plat::testing::SetRegistryRootForTesting(root_);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"A\\B\\C", true));
    reg.WriteString(u"x", u"1");
    ASSERT_TRUE(reg.OpenKey(u"A", false));
    reg.WriteString(u"y", u"2");
    ASSERT_TRUE(reg.OpenKey(u"AB", true));
    reg.CloseKey();
    EXPECT_TRUE(reg.DeleteKey(u"A\\B"));
    EXPECT_FALSE(reg.KeyExists(u"A\\B\\C"));
    EXPECT_FALSE(reg.KeyExists(u"A\\B"));
    EXPECT_TRUE(reg.KeyExists(u"AB"));
    ASSERT_TRUE(reg.OpenKey(u"A", false));
    EXPECT_EQ(reg.ReadString(u"y"), u"2");
    EXPECT_FALSE(reg.DeleteKey(u"A\\B")) << "already gone";
    EXPECT_FALSE(reg.DeleteKey(u"Z")) << "never there";
}

TEST(ScratchRegistryKey, TFormPosRegWorksBelowItAndNothingIsLeftBehind)
{
    const String key = u"Software\\Varnholt\\Morvek_CSV\\Startwerte";
    String first;
    {
        testsupport::TScratchRegistryKey scratch;
        first = scratch.Path();
        TFormPosReg store;
        EXPECT_TRUE(store.SaveString(key, u"Trennzeichen", u";"));
        String text;
        EXPECT_TRUE(store.LoadString(key, u"Trennzeichen", text));
        EXPECT_EQ(text, u";");
    }
    EXPECT_FALSE(TRegistry().KeyExists(first)) << "removed with what was written";
    EXPECT_FALSE(TRegistry().KeyExists(key)) << "nothing reached the real key";
    testsupport::TScratchRegistryKey second;
    EXPECT_NE(second.Path(), first) << "every scratch key is a key of its own";
    EXPECT_FALSE(TRegistry().KeyExists(key)) << "a scratch key starts empty";
}

} // namespace
