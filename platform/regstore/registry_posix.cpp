// TRegistry over the store file (filestore.h): the Linux registry.
#include "platform/regstore/registry.h"

#include "platform/core/codepage.h"
#include "platform/regstore/filestore.h"
#include "platform/regstore/registry_p.h"

#include <memory>
#include <optional>

namespace {

using plat::regfile::Hive;
using plat::regfile::Value;
using plat::registry::kKeyGone;
using plat::registry::RaiseMissing;
using plat::registry::RaiseMistyped;
using plat::registry::RaiseNoKeyOpen;
using plat::registry::RaiseNotSaved;
using plat::registry::StoreKeyPath;

// A text the quoted form cannot carry exactly: line breaks, NUL, lone surrogates.
bool NeedsHexForm(const String& text)
{
    // A high surrogate must be followed by a low one, and the pair is skipped together. For
    // example, D83D DE00 passes, but D83D alone, or DE00 with no high surrogate before it, needs
    // hex form.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == 0 || c == u'\r' || c == u'\n') return true;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return true;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

Value TextValue(const std::string& name, const String& text)
{
    // The hex form is REG_SZ holding the UTF-16LE units followed by two zero bytes, which
    // Utf16leBytes appends.
    if (!NeedsHexForm(text)) return Value::Text(name, ToUtf8(text));
    return Value::Hex(name, plat::regfile::REG_SZ, plat::regvalue::Utf16leBytes(text));
}

} // namespace

String plat::registry::StoreProblem()
{
    return FromUtf8(plat::regstore::Problem());
}

bool TRegistry::OpenKey(const String& key, bool canCreate)
{
    // Any key already open is closed first, so a failed open leaves no key open.
    CloseKey();
    const auto path = StoreKeyPath(RootKey, key);
    if (!path) return false;
    std::shared_ptr<const Hive> hive;
    if (plat::regstore::Read(hive) != plat::regstore::ReadStatus::Ok) return false;
    // The key is opened with full access, so a store that cannot be written refuses every open,
    // even of a key that exists.
    if (!plat::regstore::Writable()) return false;
    if (!hive->KeyExists(*path)) {
        if (!canCreate) return false;
        // Creating the key is a separate locked update, done after existence was checked on the
        // snapshot that was read. Returning true keeps the change, and an empty error means it was
        // saved.
        const auto error = plat::regstore::Update([&](Hive& h, std::string&) {
            h.CreateKey(*path);
            return true;
        });
        if (!error.empty()) return false;
    }
    currentKey_ = *path;
    open_ = true;
    return true;
}

bool TRegistry::KeyExists(const String& key)
{
    const auto path = StoreKeyPath(RootKey, key);
    if (!path) return false;
    std::shared_ptr<const Hive> hive;
    if (plat::regstore::Read(hive) != plat::regstore::ReadStatus::Ok) return false;
    return hive->KeyExists(*path);
}

bool TRegistry::DeleteKey(const String& key)
{
    const auto path = StoreKeyPath(RootKey, key);
    // An empty path is the root, and it is refused before the store is touched.
    if (!path || path->empty()) return false;
    if (!plat::regstore::Writable()) return false;
    const auto error = plat::regstore::Update([&](Hive& h, std::string& why) {
        if (h.DeleteKey(*path)) return true;
        // Returning false with a reason makes Update report an error, so DeleteKey answers false.
        why = "der Schlüssel ist nicht vorhanden";
        return false;
    });
    return error.empty();
}

String TRegistry::ReadString(const String& name)
{
    // With no key open or an unreadable store, the answer is an empty text, the same as for a
    // missing value; only a value of another type raises.
    if (!open_) return {};
    std::shared_ptr<const Hive> hive;
    if (plat::regstore::Read(hive) != plat::regstore::ReadStatus::Ok) return {};
    const Value* v = hive->FindValue(currentKey_, ToUtf8(name));
    if (!v) return {};
    auto text = v->AsText();
    if (!text) RaiseMistyped(name);
    return *text;
}

std::int32_t TRegistry::ReadInteger(const String& name)
{
    // No open key, an unreadable store and a missing value all raise the same missing-value
    // exception.
    if (!open_) RaiseMissing(name);
    std::shared_ptr<const Hive> hive;
    if (plat::regstore::Read(hive) != plat::regstore::ReadStatus::Ok) RaiseMissing(name);
    const Value* v = hive->FindValue(currentKey_, ToUtf8(name));
    if (!v) RaiseMissing(name);
    const auto number = v->AsDword();
    if (!number) RaiseMistyped(name);
    // The cast keeps the bits, so 0xFFFFFFFF reads back as -1.
    return static_cast<std::int32_t>(*number);
}

namespace {

void Write(bool open, const std::string& key, const String& name, Value value)
{
    if (!open) RaiseNoKeyOpen(name);
    const auto error = plat::regstore::Update([&](Hive& h, std::string& why) {
        // Another writer may have removed the key since OpenKey. The check runs inside the update,
        // so it sees the same hive that the value is set in.
        if (!h.KeyExists(key)) {
            why = ToUtf8(kKeyGone);
            return false;
        }
        h.SetValue(key, std::move(value));
        return true;
    });
    if (!error.empty()) RaiseNotSaved(name, FromUtf8(error));
}

} // namespace

void TRegistry::WriteString(const String& name, const String& value)
{
    Write(open_, currentKey_, name, TextValue(ToUtf8(name), value));
}

void TRegistry::WriteInteger(const String& name, std::int32_t value)
{
    // The bits are kept, so -1 is stored as ffffffff.
    Write(open_, currentKey_, name, Value::Dword(ToUtf8(name), static_cast<std::uint32_t>(value)));
}
