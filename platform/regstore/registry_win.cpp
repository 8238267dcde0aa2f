// TRegistry over the registry of Windows, HKEY_CURRENT_USER, with the semantics of
// the Linux store: REG_SZ and REG_EXPAND_SZ texts (read unexpanded, up to the first
// NUL), REG_DWORD numbers, the same exceptions and texts for missing and mistyped
// values. The open key is held as its path; each operation opens the key of the
// system for itself and closes it before it returns.
#include "platform/regstore/registry.h"

#include "platform/core/codepage.h"
#include "platform/core/win/text_win.h"
#include "platform/core/win/win32.h"
#include "platform/regstore/registry_p.h"
#include "platform/regstore/regvalues.h"

#include <optional>
#include <vector>

namespace {

using plat::regvalue::REG_DWORD;
using plat::regvalue::REG_EXPAND_SZ;
using plat::regvalue::REG_SZ;

using plat::registry::kKeyGone;
using plat::registry::RaiseMissing;
using plat::registry::RaiseMistyped;
using plat::registry::RaiseNoKeyOpen;
using plat::registry::RaiseNotSaved;
using plat::registry::StoreKeyPath;

// The system's text for an error code, or its number.
String SystemMessage(LONG code)
{
    const String message = win::SystemMessage(static_cast<unsigned long>(code));
    return message.empty() ? u"Fehler " + FromUtf8(std::to_string(code)) : message;
}

// A key of the system, closed when the object goes.
class TKey {
public:
    ~TKey()
    {
        if (key_ != nullptr) ::RegCloseKey(key_);
    }
    LONG Open(const std::wstring& path, REGSAM access)
    {
        return ::RegOpenKeyExW(win::kCurrentUser, path.c_str(), 0, access, &key_);
    }
    LONG Create(const std::wstring& path)
    {
        return ::RegCreateKeyExW(win::kCurrentUser, path.c_str(), 0, nullptr,
                                 REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    }
    WinHKEY get() const { return key_; }

private:
    WinHKEY key_ = nullptr;
};

struct TRawValue {
    DWORD type = 0;
    std::vector<BYTE> data;
};

// The value's type and bytes; ERROR_FILE_NOT_FOUND when it does not exist.
LONG Query(WinHKEY key, const std::wstring& name, TRawValue& value)
{
    for (;;) {
        DWORD size = static_cast<DWORD>(value.data.size());
        const LONG status =
            ::RegQueryValueExW(key, name.c_str(), nullptr, &value.type,
                               value.data.empty() ? nullptr : value.data.data(), &size);
        if (status == ERROR_SUCCESS && (!value.data.empty() || size == 0)) {
            value.data.resize(size);
            return status;
        }
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return status;
        value.data.resize(size + 2);
    }
}

std::wstring KeyText(const std::string& utf8)
{
    return win::Wide(FromUtf8(utf8));
}

void Write(bool open, const std::string& key, const String& name, DWORD type, const BYTE* data,
           DWORD size)
{
    if (!open) RaiseNoKeyOpen(name);
    TKey opened;
    LONG status = opened.Open(KeyText(key), KEY_SET_VALUE);
    if (status == ERROR_FILE_NOT_FOUND) RaiseNotSaved(name, kKeyGone);
    if (status == ERROR_SUCCESS)
        status = ::RegSetValueExW(opened.get(), win::Wide(name).c_str(), 0, type, data, size);
    if (status != ERROR_SUCCESS) RaiseNotSaved(name, SystemMessage(status));
}

} // namespace

String plat::registry::StoreProblem()
{
    return {};
}

bool TRegistry::OpenKey(const String& key, bool canCreate)
{
    CloseKey();
    const auto path = StoreKeyPath(RootKey, key);
    if (!path) return false;
    const std::wstring wide = KeyText(*path);
    TKey opened;
    LONG status = opened.Open(wide, KEY_ALL_ACCESS);
    if (status == ERROR_FILE_NOT_FOUND && canCreate) {
        TKey created;
        status = created.Create(wide);
    }
    if (status != ERROR_SUCCESS) return false;
    currentKey_ = *path;
    open_ = true;
    return true;
}

bool TRegistry::KeyExists(const String& key)
{
    const auto path = StoreKeyPath(RootKey, key);
    if (!path) return false;
    TKey opened;
    return opened.Open(KeyText(*path), KEY_READ) == ERROR_SUCCESS;
}

bool TRegistry::DeleteKey(const String& key)
{
    const auto path = StoreKeyPath(RootKey, key);
    if (!path || path->empty()) return false;
    const std::wstring wide = KeyText(*path);
    // Given a key path, the system removes that key with everything in and below it;
    // the second call only takes the empty key where it stays behind.
    if (::RegDeleteTreeW(win::kCurrentUser, wide.c_str()) != ERROR_SUCCESS) return false;
    ::RegDeleteKeyW(win::kCurrentUser, wide.c_str());
    return true;
}

String TRegistry::ReadString(const String& name)
{
    if (!open_) return {};
    TKey opened;
    if (opened.Open(KeyText(currentKey_), KEY_QUERY_VALUE) != ERROR_SUCCESS) return {};
    TRawValue value;
    const LONG status = Query(opened.get(), win::Wide(name), value);
    if (status == ERROR_FILE_NOT_FOUND) return {};
    if (status != ERROR_SUCCESS || (value.type != REG_SZ && value.type != REG_EXPAND_SZ))
        RaiseMistyped(name);
    return plat::regvalue::TextOfUtf16le(value.data.data(), value.data.size());
}

std::int32_t TRegistry::ReadInteger(const String& name)
{
    if (!open_) RaiseMissing(name);
    TKey opened;
    if (opened.Open(KeyText(currentKey_), KEY_QUERY_VALUE) != ERROR_SUCCESS) RaiseMissing(name);
    TRawValue value;
    const LONG status = Query(opened.get(), win::Wide(name), value);
    if (status == ERROR_FILE_NOT_FOUND) RaiseMissing(name);
    if (status != ERROR_SUCCESS || value.type != REG_DWORD || value.data.size() != 4)
        RaiseMistyped(name);
    return static_cast<std::int32_t>(plat::regvalue::DwordOfBytes(value.data.data()));
}

void TRegistry::WriteString(const String& name, const String& value)
{
    const std::vector<std::uint8_t> bytes = plat::regvalue::Utf16leBytes(value);
    Write(open_, currentKey_, name, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
}

void TRegistry::WriteInteger(const String& name, std::int32_t value)
{
    const auto number = static_cast<DWORD>(value);
    Write(open_, currentKey_, name, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
          sizeof number);
}
