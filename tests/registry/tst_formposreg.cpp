// TFormPosReg: the typed value operations with their write-back of defaults, and
// the window placement with its partial apply. In a scratch key of whichever store
// TRegistry stands on: the store file on Linux, the registry of Windows.
#include "registry/Formposreg.h"

#include "platform/core/codepage.h"
#include "platform/regstore/registry.h"
#include "registry_values.h"
#include "scratch_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <thread>
#include <variant>
#include <vector>

namespace {

using testsupport::RegistryValueLine;
using testsupport::RegistryValueLines;

// This key holds the start values that FormPosRegValues loads and saves.
const String kStart = u"Software\\Varnholt\\Morvek_CSV\\Startwerte";
// kForms is the parent passed to LoadFormPos and SaveFormPos. They read and write in kForm, the
// parent plus the form's Name().
const String kForms = u"Software\\Varnholt\\Morvek_CSV\\Forms";
const String kForm = u"Software\\Varnholt\\Morvek_CSV\\Forms\\Form15";

// Value lines in the order the store keeps them: the order of their first writing,
// but Wine's registry keeps a key's values in name order.
std::string InStoreOrder(const std::string& lines)
{
#ifdef _WIN32
    // The text is split after each '\n', keeping the '\n' on its line. Text after the last '\n' is
    // not kept, and every expected text here ends in one.
    std::vector<std::string> each;
    for (std::size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos;
         start = end + 1)
        each.push_back(lines.substr(start, end + 1 - start));
    // Each line starts with its quoted name, so sorting whole lines orders them by name.
    std::sort(each.begin(), each.end());
    std::string sorted;
    for (const std::string& line : each)
        sorted += line;
    return sorted;
#else
    return lines;
#endif
}

// A store of the test's own.
class ScratchStore : public ::testing::Test {
protected:
    // The key holds exactly these value lines; with none, it is missing.
    void Seed(const String& key, const char* lines)
    {
        // Each table case calls this first, so nothing carries over from the case before. A
        // nullptr seed deletes the key so the case starts with it missing.
        if (lines)
            testsupport::SetRegistryValues(key, lines);
        else
            TRegistry().DeleteKey(key);
    }

    testsupport::TScratchRegistryKey scratch_;
};

class FormPosRegValues : public ScratchStore {};

using Var = std::variant<bool, std::int32_t, String>;

// One Load call. The variant's alternative picks LoadBool, LoadInteger or LoadString. flag is the
// expected return, after the variable's value afterwards, and stored the value's line afterwards.
struct ValueCase {
    const char* what;
    const char* seed; // lines of the Startwerte key; nullptr: no key at all
    const char* name;
    Var initial;
    bool flag;
    Var after;
    const char* stored; // the value's line afterwards; "" when absent
};

TEST_F(FormPosRegValues, LoadsReadOrWriteTheCallersValueBack)
{
    // A value of the right type is read and the call returns true. A missing key or a value of the
    // wrong type gets the caller's value written in the right type, and the call returns false. A
    // text missing from an existing key is the exception: the call returns true and empties the
    // variable without writing. Any nonzero dword reads as on, and the stored number is kept.
    const ValueCase cases[] = {
        {"text, key missing: default written, creating the key", nullptr, "InstallDir",
         String(u"C:\\Prog"), false, String(u"C:\\Prog"), "\"InstallDir\"=\"C:\\\\Prog\""},
        {"text missing in existing key: empty, nothing written", "\"Pfad\"=\"x\"", "Trennzeichen",
         String(u";"), true, String(u""), ""},
        {"text read", "\"Trennzeichen\"=\";\"", "Trennzeichen", String(u","), true, String(u";"),
         "\"Trennzeichen\"=\";\""},
        {"text stored as dword: overwritten as text", "\"Pfad\"=dword:00000003", "Pfad",
         String(u"C:\\"), false, String(u"C:\\"), "\"Pfad\"=\"C:\\\\\""},
        {"expandable text read unexpanded, left alone", "\"Pfad\"=hex(2):25,00,41,00,25,00,00,00",
         "Pfad", String(u""), true, String(u"%A%"), "\"Pfad\"=hex(2):25,00,41,00,25,00,00,00"},
        {"switch 5 reads on, stays 5", "\"Nur_Geraet\"=dword:00000005", "Nur_Geraet", false, true,
         true, "\"Nur_Geraet\"=dword:00000005"},
        {"switch 0 reads off", "\"Lockup\"=dword:00000000", "Lockup", true, true, false,
         "\"Lockup\"=dword:00000000"},
        {"switch missing: variable written back", "\"Pfad\"=\"x\"", "Lockup", true, false, true,
         "\"Lockup\"=dword:00000001"},
        {"switch as text: overwritten", "\"Anfuehrzeichen\"=\"1\"", "Anfuehrzeichen", false, false,
         false, "\"Anfuehrzeichen\"=dword:00000000"},
        {"switch, key missing", nullptr, "Nur_Geraet", true, false, true,
         "\"Nur_Geraet\"=dword:00000001"},
        {"mode as text: overwritten as dword", "\"Modus\"=\"Addieren\"", "Modus", std::int32_t{0},
         false, std::int32_t{0}, "\"Modus\"=dword:00000000"},
        {"mode -5 read as stored", "\"Modus\"=dword:fffffffb", "Modus", std::int32_t{0}, true,
         std::int32_t{-5}, "\"Modus\"=dword:fffffffb"},
        {"mode 7 read as stored", "\"Modus\"=dword:00000007", "Modus", std::int32_t{0}, true,
         std::int32_t{7}, "\"Modus\"=dword:00000007"},
        {"mode as binary: overwritten", "\"Modus\"=hex:01,00,00,00", "Modus", std::int32_t{2},
         false, std::int32_t{2}, "\"Modus\"=dword:00000002"},
        {"mode, key missing", nullptr, "Modus", std::int32_t{-1}, false, std::int32_t{-1},
         "\"Modus\"=dword:ffffffff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Seed(kStart, c.seed);
        TFormPosReg store;
        Var value = c.initial;
        const String name = FromUtf8(c.name);
        bool flag = false;
        // Exactly one branch runs, for the type the variant holds. It passes that alternative by
        // reference, so the load can change it in place.
        if (auto* b = std::get_if<bool>(&value)) flag = store.LoadBool(kStart, name, *b);
        if (auto* n = std::get_if<std::int32_t>(&value)) flag = store.LoadInteger(kStart, name, *n);
        if (auto* s = std::get_if<String>(&value)) flag = store.LoadString(kStart, name, *s);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(value, c.after);
        // An empty expected line asserts that the value is absent after the load.
        EXPECT_EQ(RegistryValueLine(kStart, c.name), c.stored);
    }
}

TEST_F(FormPosRegValues, SavesReplaceAnyTypeAndCreateTheKey)
{
    TFormPosReg store;
    EXPECT_TRUE(store.SaveString(kStart, u"Export_Datei", u"C:\\Export\\Stamm ä.csv"));
    EXPECT_TRUE(store.SaveInteger(kStart, u"Modus", 2));
    EXPECT_TRUE(store.SaveBool(kStart, u"Nur_Geraet", true));
    EXPECT_TRUE(
        store.SaveInteger(kStart, u"export_datei", -1)); // text replaced by dword, spelling kept
    // This order is both the order of first writing and name order, so it holds for either store.
    // The -1 is stored as its 32-bit pattern ffffffff.
    EXPECT_EQ(RegistryValueLines(kStart), "\"Export_Datei\"=dword:ffffffff\n"
                                          "\"Modus\"=dword:00000002\n"
                                          "\"Nur_Geraet\"=dword:00000001\n");
}

TEST_F(FormPosRegValues, SharedInstanceIsCreatedOnceEvenWhenAskedFromManyThreads)
{
    // Eight threads race on the first call. Every pointer must match, and so must a later call
    // from this thread.
    std::vector<TFormPosReg*> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = GetFormPosReg(); });
    for (auto& t : threads)
        t.join();
    for (auto* p : seen)
        EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(GetFormPosReg(), seen[0]);
    // The shared instance is set to the current-user root.
    EXPECT_EQ(seen[0]->RootKey2, HKEY_CURRENT_USER);
}

// A step of the creation that throws (a failed allocation) reaches the caller and
// leaves the guard free: another thread takes it, and the next call creates the
// instance.
TEST_F(FormPosRegValues, ACreationThatThrowsLeavesTheGuardFree)
{
    // The hook runs during creation, and throwing bad_alloc from it makes creation fail as an
    // allocation would.
    formposreg::testing::SetCreationStep([] { throw std::bad_alloc(); });
    EXPECT_THROW(GetFormPosReg(), std::bad_alloc);
    // An empty function clears the hook, so the following calls create normally.
    formposreg::testing::SetCreationStep({});
    ASSERT_TRUE(formposreg::testing::GuardFree()); // else the next call would wait for good
    TFormPosReg* fromAnotherThread = nullptr;
    // The instance is asked for from a new thread to show that the guard is not held for this one.
    std::thread([&] { fromAnotherThread = GetFormPosReg(); }).join();
    EXPECT_NE(fromAnotherThread, nullptr);
    // The instance the other thread created is the one this thread gets as well.
    EXPECT_EQ(GetFormPosReg(), fromAnotherThread);
}

// A form that records what the store applies to it.
class FakeForm : public IFormPlacement {
public:
    // This name is the subkey below kForms that the store uses, which is why kForm ends in Form15.
    String Name() const override { return u"Form15"; }
    int Top() const override { return top; }
    int Left() const override { return left; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    TWindowState WindowState() const override { return state; }
    // Each setter appends to log, so a test sees both which values were applied and in what order.
    void SetTop(int v) override
    {
        top = v;
        log.push_back("Top=" + std::to_string(v));
    }
    void SetLeft(int v) override
    {
        left = v;
        log.push_back("Left=" + std::to_string(v));
    }
    void SetWidth(int v) override
    {
        width = v;
        log.push_back("Width=" + std::to_string(v));
    }
    void SetHeight(int v) override
    {
        height = v;
        log.push_back("Height=" + std::to_string(v));
    }
    void SetWindowState(TWindowState v) override
    {
        state = v;
        // Any state other than the two named ones is logged as minimized.
        log.push_back(v == TWindowState::wsMaximized ? "maximized"
                      : v == TWindowState::wsNormal  ? "normal"
                                                     : "minimized");
    }

    // SaveOverMistypedValuesReplacesThem saves these defaults unchanged, so Top 100 is stored as
    // dword:00000064.
    int top = 100, left = 200, width = 500, height = 400;
    TWindowState state = TWindowState::wsNormal;
    std::vector<std::string> log;
};

class FormPosRegPlacement : public ScratchStore {};

// flag is LoadFormPos's expected return, and applied is the setter calls logged, in order.
struct LoadCase {
    const char* what;
    const char* seed; // lines of the Form15 key; nullptr: no key
    bool flag;
    std::vector<std::string> applied;
};

TEST_F(FormPosRegPlacement, LoadAppliesAsFarAsTheStoredValuesAllow)
{
    // These are the dwords 10, -10, 640 and 480 that the complete case expects to see applied.
    const std::string all =
        "\"Top\"=dword:0000000a\n\"Left\"=dword:fffffff6\n\"Width\"=dword:00000280\n"
        "\"Height\"=dword:000001e0\n";
    const std::string complete = "\"Maximized\"=dword:00000000\n" + all;
    // Values are applied in a fixed order: Maximized, then Top, Left, Width, Height. A missing or
    // mistyped value stops the apply there, and the call returns false. A nonzero Maximized
    // applies the maximized state alone and returns true, without reading the rest, so Top
    // "kaputt" does no harm. With no key, the call returns true and applies nothing.
    const LoadCase cases[] = {
        {"no key: nothing applied", nullptr, true, {}},
        {"Maximized missing: not even the state", all.c_str(), false, {}},
        {"Maximized 5", "\"Maximized\"=dword:00000005\n\"Top\"=\"kaputt\"", true, {"maximized"}},
        {"Maximized as text", "\"Maximized\"=\"1\"", false, {}},
        {"Maximized 0, Width missing",
         "\"Maximized\"=dword:0\n\"Top\"=dword:a\n\"Left\"=dword:14\n\"Height\"=dword:1",
         false,
         {"normal", "Top=10", "Left=20"}},
        {"Top as text",
         "\"Maximized\"=dword:0\n\"Top\"=\"10\"\n\"Left\"=dword:14",
         false,
         {"normal"}},
        {"Height as binary",
         "\"Maximized\"=dword:0\n\"Top\"=dword:1\n\"Left\"=dword:2\n\"Width\"=dword:3\n\"Height\"="
         "hex:04",
         false,
         {"normal", "Top=1", "Left=2", "Width=3"}},
        {"complete, negative left",
         complete.c_str(),
         true,
         {"normal", "Top=10", "Left=-10", "Width=640", "Height=480"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Seed(kForm, c.seed);
        const std::string before = RegistryValueLines(kForm);
        FakeForm form;
        EXPECT_EQ(GetFormPosReg()->LoadFormPos(kForms, form), c.flag);
        EXPECT_EQ(form.log, c.applied);
        // Nothing is ever written back, and a missing key stays missing.
        EXPECT_EQ(RegistryValueLines(kForm), before);
        EXPECT_EQ(TRegistry().KeyExists(kForm), c.seed != nullptr);
    }
}

TEST_F(FormPosRegPlacement, FirstSaveWritesAllFiveAndAMaximizedSaveKeepsTheOlderFour)
{
    // A Top of -20 shows that a negative position is stored as its 32-bit pattern, ffffffec.
    FakeForm form;
    form.top = -20;
    form.left = 30;
    form.width = 640;
    form.height = 480;
    ASSERT_TRUE(GetFormPosReg()->SaveFormPos(kForms, form));
    const std::string normal =
        "\"Maximized\"=dword:00000000\n\"Top\"=dword:ffffffec\n\"Left\"=dword:0000001e\n"
        "\"Width\"=dword:00000280\n\"Height\"=dword:000001e0\n";
    EXPECT_EQ(RegistryValueLines(kForm), InStoreOrder(normal));

    form.state = TWindowState::wsMaximized;
    // The geometry is set to 1 so that a maximized save that wrote it would show. The expected
    // lines keep the four older values, and only Maximized changes to 1.
    form.top = form.left = form.width = form.height = 1;
    ASSERT_TRUE(GetFormPosReg()->SaveFormPos(kForms, form));
    std::string maximized = normal;
    // 14 is the length of "dword:00000000", whose first occurrence in normal is Maximized's value.
    maximized.replace(maximized.find("dword:00000000"), 14, "dword:00000001");
    EXPECT_EQ(RegistryValueLines(kForm), InStoreOrder(maximized));

    FakeForm reopened;
    GetFormPosReg()->LoadFormPos(kForms, reopened);
    // A stored maximized state reloads as the state alone, with no geometry applied.
    EXPECT_EQ(reopened.log, std::vector<std::string>{"maximized"});

    form.state = TWindowState::wsMinimized; // saved like a normal window
    form.top = -20;
    form.left = 30;
    form.width = 640;
    form.height = 480;
    ASSERT_TRUE(GetFormPosReg()->SaveFormPos(kForms, form));
    // The minimized save writes the same five lines as the first save.
    EXPECT_EQ(RegistryValueLines(kForm), InStoreOrder(normal));
    FakeForm again;
    EXPECT_TRUE(GetFormPosReg()->LoadFormPos(kForms, again));
    EXPECT_EQ(again.log, (std::vector<std::string>{"normal", "Top=-20", "Left=30", "Width=640",
                                                   "Height=480"}));
}

TEST_F(FormPosRegPlacement, SaveOverMistypedValuesReplacesThem)
{
    // Both seeded values have the wrong type: text for Maximized and binary for Top. The save
    // replaces them with dwords taken from FakeForm's normal state and defaults.
    Seed(kForm, "\"Maximized\"=\"ja\"\n\"Top\"=hex:01");
    FakeForm form;
    ASSERT_TRUE(GetFormPosReg()->SaveFormPos(kForms, form));
    EXPECT_EQ(RegistryValueLine(kForm, "Maximized"), "\"Maximized\"=dword:00000000");
    EXPECT_EQ(RegistryValueLine(kForm, "Top"), "\"Top\"=dword:00000064");
}

} // namespace
