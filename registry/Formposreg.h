// The registry class of the program: typed settings values with write-back of
// defaults, and the window placement of forms, all under HKEY_CURRENT_USER.
#pragma once

#include "platform/core/formplacement.h"
#include "platform/regstore/registry.h"
#include "platform/core/types.h"

#include <cstdint>
#include <functional>

class TFormPosReg {
public:
    TFormPosReg();
    virtual ~TFormPosReg();

    // Settings values. Each takes the key path (relative to RootKey2, without a
    // leading backslash), the value name and the caller's variable.
    // Save*: false when opening or writing raised an error; true otherwise, also
    // when the key could not be opened and nothing was written.
    bool SaveBool(const String& path, const String& name, const bool& value);
    bool SaveInteger(const String& path, const String& name, const std::int32_t& value);
    bool SaveString(const String& path, const String& name, const String& value);
    // Load*: true when the value was read into the variable; false when it was not
    // (the variable's value was then written back as the default, where possible).
    bool LoadBool(const String& path, const String& name, bool& value);
    bool LoadInteger(const String& path, const String& name, std::int32_t& value);
    bool LoadString(const String& path, const String& name, String& value);

    // Window placement in the key path + "\" + the form's name.
    bool SaveFormPos(const String& path, IFormPlacement& form);
    bool LoadFormPos(const String& path, IFormPlacement& form);

    HKEY RootKey1;
    HKEY RootKey2;
    HKEY RootKey3;
};

namespace formposreg::testing {
// Runs under the guard at every call of GetFormPosReg, where the shared instance is
// created; an empty function removes it. A test makes that step throw.
void SetCreationStep(std::function<void()> step);
// Whether another thread could take the guard of the shared instance now.
bool GuardFree();
} // namespace formposreg::testing

// Guards the creation of the shared instance.
class TThreadSafe {
public:
    TThreadSafe();
    virtual ~TThreadSafe();
    TThreadSafe(const TThreadSafe&) = delete;
    TThreadSafe& operator=(const TThreadSafe&) = delete;
    void Enter();
    void Leave();

private:
    friend bool formposreg::testing::GuardFree();
    class TCriticalSection* section_;
};

// The shared instance; created by the first call, lives until the program ends.
TFormPosReg* GetFormPosReg();
