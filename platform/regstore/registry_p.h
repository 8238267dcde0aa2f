// What the TRegistry stores (registry_posix.cpp, registry_win.cpp) share beyond
// the key paths, private to them: the exceptions of TRegistry and their texts, the
// same on every store.
#pragma once

#include "platform/core/types.h"

namespace plat::registry {
// "Der Wert „name“ ist nicht vorhanden"
[[noreturn]] void RaiseMissing(const String& name);
// "Ungültiger Datentyp für „name“"
[[noreturn]] void RaiseMistyped(const String& name);
// "Fehler beim Speichern von „name“: reason"
[[noreturn]] void RaiseNotSaved(const String& name, const String& reason);
// "Fehler beim Speichern von „name“: kein Schlüssel geöffnet"
[[noreturn]] void RaiseNoKeyOpen(const String& name);
// The reason for a value not saved because its open key has been removed meanwhile.
extern const String kKeyGone;
} // namespace plat::registry
