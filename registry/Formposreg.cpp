#include "Formposreg.h"

#include "platform/core/syncobjs.h"

#include <exception>
#include <memory>
#include <thread>

namespace {

// The module's statics. Statics are destroyed in the reverse order of their
// initialisation, and these are initialised in the order of their declaration
// (the owning pointer constantly, before any dynamic initialisation; the guard
// dynamically after it). So at program end the guard goes first, its critical
// section freed, and then the owning pointer deletes the instance. Neither is used
// then: the window, the only caller, is destroyed before the entry returns.
std::unique_ptr<TFormPosReg> g_instance;
TThreadSafe g_guard;
std::function<void()> g_creationStep; // a test's step, see formposreg::testing

// Holds the guard for its scope, so that an exception (a failed allocation of the
// instance) leaves it free.
class TGuardLock {
public:
    explicit TGuardLock(TThreadSafe& guard) : guard_(guard) { guard_.Enter(); }
    ~TGuardLock() { guard_.Leave(); }
    TGuardLock(const TGuardLock&) = delete;
    TGuardLock& operator=(const TGuardLock&) = delete;

private:
    TThreadSafe& guard_;
};

// Load*: one algorithm for the three types. Save is the matching save, Read reads
// the value from the open key.
template <typename T, typename Save, typename Read>
bool LoadValue(HKEY root, const String& path, const String& name, T& value, Save save, Read read)
{
    bool ok = true;
    TRegistry reg;
    reg.RootKey = root;
    if (!reg.KeyExists(path)) {
        save(path, name, value);
        return false;
    }
    try {
        reg.OpenKey(path, false); // not examined: a failed open reads as a missing value
        value = read(reg, name);
    } catch (const std::exception&) {
        save(path, name, value);
        ok = false;
    }
    return ok;
}

// Save*: true also when the key cannot be opened and nothing is written.
template <typename Write> bool SaveValue(HKEY root, const String& path, Write write)
{
    try {
        TRegistry reg;
        reg.RootKey = root;
        if (reg.OpenKey(path, true)) write(reg);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

TFormPosReg::TFormPosReg()
    : RootKey1(HKEY_CURRENT_USER), RootKey2(HKEY_CURRENT_USER), RootKey3(HKEY_CURRENT_USER)
{
}

TFormPosReg::~TFormPosReg() = default;

bool TFormPosReg::SaveBool(const String& path, const String& name, const bool& value)
{
    return SaveValue(RootKey2, path, [&](TRegistry& reg) { reg.WriteBool(name, value); });
}

bool TFormPosReg::SaveInteger(const String& path, const String& name, const std::int32_t& value)
{
    return SaveValue(RootKey2, path, [&](TRegistry& reg) { reg.WriteInteger(name, value); });
}

bool TFormPosReg::SaveString(const String& path, const String& name, const String& value)
{
    return SaveValue(RootKey2, path, [&](TRegistry& reg) { reg.WriteString(name, value); });
}

bool TFormPosReg::LoadBool(const String& path, const String& name, bool& value)
{
    return LoadValue(
        RootKey2, path, name, value, [this](auto&... a) { return SaveBool(a...); },
        [](TRegistry& reg, const String& n) { return reg.ReadBool(n); });
}

bool TFormPosReg::LoadInteger(const String& path, const String& name, std::int32_t& value)
{
    return LoadValue(
        RootKey2, path, name, value, [this](auto&... a) { return SaveInteger(a...); },
        [](TRegistry& reg, const String& n) { return reg.ReadInteger(n); });
}

bool TFormPosReg::LoadString(const String& path, const String& name, String& value)
{
    return LoadValue(
        RootKey2, path, name, value, [this](auto&... a) { return SaveString(a...); },
        [](TRegistry& reg, const String& n) { return reg.ReadString(n); });
}

bool TFormPosReg::SaveFormPos(const String& path, IFormPlacement& form)
{
    try {
        TRegistry reg;
        reg.RootKey = RootKey2;
        if (!reg.OpenKey(path + u"\\" + form.Name(), true)) return true;
        if (form.WindowState() == TWindowState::wsMaximized) {
            // The older position and size stay in the key.
            reg.WriteBool(u"Maximized", true);
            return true;
        }
        reg.WriteBool(u"Maximized", false);
        reg.WriteInteger(u"Top", form.Top());
        reg.WriteInteger(u"Left", form.Left());
        reg.WriteInteger(u"Width", form.Width());
        reg.WriteInteger(u"Height", form.Height());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TFormPosReg::LoadFormPos(const String& path, IFormPlacement& form)
{
    try {
        TRegistry reg;
        reg.RootKey = RootKey2;
        const String key = path + u"\\" + form.Name();
        if (!reg.KeyExists(key)) return true;
        reg.OpenKey(key, false); // not examined: a failed open makes the first read fail
        if (reg.ReadBool(u"Maximized")) {
            form.SetWindowState(TWindowState::wsMaximized);
            return true;
        }
        // Each value is applied as soon as it is read; a missing or mistyped one
        // ends the apply there, with what came before it applied.
        form.SetWindowState(TWindowState::wsNormal);
        form.SetTop(reg.ReadInteger(u"Top"));
        form.SetLeft(reg.ReadInteger(u"Left"));
        form.SetWidth(reg.ReadInteger(u"Width"));
        form.SetHeight(reg.ReadInteger(u"Height"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TThreadSafe::TThreadSafe() : section_(new TCriticalSection) {}

TThreadSafe::~TThreadSafe()
{
    delete section_;
}

void TThreadSafe::Enter()
{
    section_->Enter();
}

void TThreadSafe::Leave()
{
    section_->Leave();
}

TFormPosReg* GetFormPosReg()
{
    TGuardLock lock(g_guard);
    if (g_creationStep) g_creationStep();
    if (!g_instance) g_instance = std::make_unique<TFormPosReg>();
    return g_instance.get();
}

namespace formposreg::testing {

void SetCreationStep(std::function<void()> step)
{
    TGuardLock lock(g_guard);
    g_creationStep = std::move(step);
}

bool GuardFree()
{
    // The guard may be entered again by the thread holding it: ask from another one.
    bool free = false;
    std::thread([&free] {
        free = g_guard.section_->TryEnter();
        if (free) g_guard.section_->Leave();
    }).join();
    return free;
}

} // namespace formposreg::testing
