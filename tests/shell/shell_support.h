// Shared by the tests of the main window: a working folder and a settings store of
// its own, a vendor library fake, and every message box recorded (and answered).
// ShellTest works in a scratch key of the user's store (any store);
// ShellStoreFileTest in a store file of its own, for tests of what the file holds.
#pragma once

#include "device/Gelmar.h"
#include "file_bytes.h"
#include "platform/core/codepage.h"
#include "platform/core/dialogs.h"
#include "platform/regstore/filestore.h"
#include "platform/regstore/registry.h"
#include "platform/ui/testing.h"
#include "registry_values.h"
#include "scratch_folder.h"
#include "scratch_registry.h"
#include "shell/Unit1.h"
#include "store_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace shelltest {

namespace fs = std::filesystem;
using namespace plat::ui::testing;

// A library that reports no device unless told otherwise.
class FakeGelmar final : public IGelmar {
public:
    std::function<std::int32_t()> onCount;
    int countCalls = 0;
    std::int32_t CountDevices() override
    {
        ++countCalls;
        return onCount ? onCount() : 0;
    }
    std::int32_t DescriptionLength() override { return 0; }
    std::int32_t Describe(std::int32_t, char*, std::int32_t*) override { return 1; }
    std::int32_t Open(std::int32_t, std::int32_t) override { return 0; }
    std::int32_t Fetch(std::int32_t, const char*, const char*) override { return 0; }
    std::int32_t Remove(std::int32_t, const char*) override { return 0; }
    std::int32_t Send(std::int32_t, const char*, const char*) override { return 0; }
    std::int32_t Close(std::int32_t) override { return 1; }
};

using testsupport::Fixture;
using testsupport::ReadBytes;
using testsupport::Utf8Path;
using testsupport::ValueLines;
using testsupport::WriteBytes;

inline const std::string kStartwerte = "Software\\Varnholt\\Morvek_CSV\\Startwerte";
inline const std::string kForm15Key = "Software\\Varnholt\\Morvek_CSV\\Forms\\Form15";

// Every text empty, every control as the window's design has it.
inline void ExpectDesignStates(TForm15& f)
{
    for (TEdit* e : {&f.Source_Datei, &f.Ausgabepfad, &f.Sicherungspfad, &f.CSV_Datei,
                     &f.Export_Datei, &f.Trennzeichen, &f.Lockup_Datei, &f.Lockup_Geraet})
        EXPECT_EQ(e->Text(), u"") << ToUtf8(e->Name);
    EXPECT_FALSE(f.Anfuehrzeichen.Checked());
    EXPECT_TRUE(f.Nur_Geraet.Checked());
    EXPECT_FALSE(f.Lockup.Checked());
    EXPECT_EQ(f.Modus.ItemIndex(), 0);
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_ = std::make_unique<testsupport::TScratchFolder>("morvek-shell");
        dir_ = scratch_->path().string();
        oldCwd_ = fs::current_path();
        fs::current_path(dir_);
        Touch("Communication.dll");
        Touch("Gelmar.dll");
        UseStore();
        plat::SetMessageBoxHook([this](const String& text) {
            boxes.push_back(ToUtf8(text));
            if (!answers.empty()) {
                auto answer = std::move(answers.front());
                answers.pop_front();
                answer();
            }
        });
        app_ = std::make_unique<TApplication>();
    }

    void TearDown() override
    {
        app_.reset(); // destroys the window
        plat::SetMessageBoxHook({});
        LeaveStore();
        fs::current_path(oldCwd_);
        scratch_.reset();
    }

    // The settings store of the test: a scratch key of the user's store.
    virtual void UseStore() { scratchKey_ = std::make_unique<testsupport::TScratchRegistryKey>(); }
    virtual void LeaveStore() { scratchKey_.reset(); }

    void Touch(const std::string& name) { std::ofstream(dir_ + "/" + name) << "x"; }
    // Makes the key Startwerte hold exactly these value lines of a registry export.
    static void SeedStartwerte(const std::string& lines)
    {
        testsupport::SetRegistryValues(FromUtf8(kStartwerte), lines);
    }
    // A stored text as TRegistry reads it; empty when missing.
    static String StoredText(const std::string& key, const String& name)
    {
        TRegistry reg;
        return reg.OpenKey(FromUtf8(key), false) ? reg.ReadString(name) : String();
    }
    static bool PlacementSaved()
    {
        TRegistry reg;
        if (!reg.OpenKey(FromUtf8(kForm15Key), false)) return false;
        try {
            reg.ReadBool(u"Maximized");
            return true;
        } catch (const ERegistryException&) {
            return false;
        }
    }

    // Builds the window as the process entry does.
    TForm15& Build()
    {
        app_->CreateForm(form_, &library);
        return *form_;
    }
    // Runs code as soon as the running modal state waits for events.
    static void Soon(std::function<void()> code) { plat::ui::testing::Soon(std::move(code)); }
    // Shows the window for its first second, as the message loop does at start.
    void FirstSecond() { form_->Show(); }
    // The first tick: the window hides and the first cycle runs.
    void FirstTick() { FireTimer(form_->Timer1); }

    FakeGelmar library;
    std::vector<std::string> boxes;
    std::deque<std::function<void()>> answers;
    std::unique_ptr<TApplication> app_;
    TForm15* form_ = nullptr;
    std::string dir_;
    fs::path oldCwd_;

private:
    std::unique_ptr<testsupport::TScratchFolder> scratch_;
    std::unique_ptr<testsupport::TScratchRegistryKey> scratchKey_;
};

#ifndef _WIN32
// The window against a store file of its own (the Linux store), for the tests of
// what that file holds: its bytes, the order of its values, damaged files.
class ShellStoreFileTest : public ShellTest {
protected:
    void UseStore() override
    {
        store_ = dir_ + "/config/morvek-csv/HKEY_CURRENT_USER.reg";
        plat::SetRegistryFileForTesting(store_);
    }
    void LeaveStore() override { plat::SetRegistryFileForTesting(""); }

    void Seed(const std::string& text) { WriteBytes(Utf8Path(store_), text); }
    // The store file's text (UTF-8, LF) whatever its form; StoreBytes() as they are.
    std::string Store() const { return testsupport::StoreFileText(StoreBytes()); }
    std::string StoreBytes() const { return ReadBytes(Utf8Path(store_)).value_or(""); }
    std::vector<std::string> Startwerte() const { return ValueLines(Store(), kStartwerte); }

    // A store that cannot be written is named in one box at start and in one after
    // each "OK": the file, and why. (The word of "OK" on the setting values the
    // design states leave empty, which follows it, is another matter.)
    void ExpectUnwritableStoreBoxes(std::size_t oks, const std::string& why) const
    {
        std::vector<std::string> boxes;
        for (const std::string& box : this->boxes)
            if (box.rfind("Mit diesen Einstellungen ", 0) != 0) boxes.push_back(box);
        ASSERT_EQ(boxes.size(), 1 + oks);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_NE(boxes[i].find("„" + store_ + "“"), std::string::npos) << boxes[i];
            EXPECT_NE(boxes[i].find(why), std::string::npos) << boxes[i];
        }
        EXPECT_NE(boxes[0].find("Änderungen der Einstellungen werden so nicht gespeichert."),
                  std::string::npos)
            << boxes[0];
        for (std::size_t i = 1; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i].rfind("Die Einstellungen wurden nicht gespeichert.\n", 0), 0u)
                << boxes[i];
    }

    std::string store_;
};
#endif

} // namespace shelltest
