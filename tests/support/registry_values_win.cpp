// registry_values.h over the registry of Windows: the values' types and bytes as the
// system holds them.
#include "platform/core/codepage.h"
#include "platform/core/win/text_win.h"
#include "platform/core/win/win32.h"
#include "registry_values_side.h"

#include <stdexcept>

namespace testsupport::detail {

namespace {

using plat::regfile::Value;

std::wstring WideKey(const std::string& path)
{
    return win::Wide(FromUtf8(path));
}

// UTF-16 little-endian with a closing NUL of two zero bytes. For example, "A" becomes 41 00 00 00.
std::vector<BYTE> Utf16Bytes(const String& text)
{
    std::vector<BYTE> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

} // namespace

void StoreValues(const std::string& path, const std::vector<Value>& values)
{
    // The result of RegDeleteTreeW is not checked, so a missing key goes straight on to creation.
    const std::wstring key = WideKey(path);
    ::RegDeleteTreeW(win::kCurrentUser, key.c_str());
    WinHKEY opened = nullptr;
    if (::RegCreateKeyExW(win::kCurrentUser, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, &opened, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("key not created: " + path);
    for (const Value& value : values) {
        std::vector<BYTE> bytes;
        // The form decides how the data is encoded, while value.type is written as the registry
        // type. Text gets a NUL-terminated UTF-16 string.
        if (value.form == Value::Form::Text) bytes = Utf16Bytes(FromUtf8(value.text));
        // A DWORD is written low byte first, so 2 becomes 02 00 00 00.
        if (value.form == Value::Form::Dword)
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<BYTE>(value.dword >> shift));
        if (value.form == Value::Form::Hex) bytes.assign(value.bytes.begin(), value.bytes.end());
        ::RegSetValueExW(opened, win::Wide(FromUtf8(value.name)).c_str(), 0, value.type,
                         bytes.data(), static_cast<DWORD>(bytes.size()));
    }
    ::RegCloseKey(opened);
}

std::vector<Value> StoredValues(const std::string& path)
{
    std::vector<Value> values;
    WinHKEY opened = nullptr;
    if (::RegOpenKeyExW(win::kCurrentUser, WideKey(path).c_str(), 0, KEY_READ, &opened) !=
        ERROR_SUCCESS)
        return values;
    // Each value is asked for twice, first without a buffer to learn its data size and then for
    // the data. The loop ends at the first index that fails.
    for (DWORD index = 0;; ++index) {
        wchar_t name[16384];
        DWORD nameSize = 16384, type = 0, size = 0;
        if (::RegEnumValueW(opened, index, name, &nameSize, nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS)
            break;
        std::vector<BYTE> bytes(size);
        // The first call overwrote nameSize with the name's length, so the buffer size is set
        // again.
        nameSize = 16384;
        ::RegEnumValueW(opened, index, name, &nameSize, nullptr, &type, bytes.data(), &size);
        bytes.resize(size);
        const std::string utf8 = ToUtf8(win::FromWide(name, nameSize));
        // A DWORD is read only when there are exactly four bytes, low byte first: 02 00 00 00
        // gives 2. The top byte is widened to 32 unsigned bits before the shift by 24, so a byte
        // of 0x80 or more is not shifted inside a signed int.
        if (type == plat::regfile::REG_DWORD && bytes.size() == 4) {
            values.push_back(Value::Dword(utf8, bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                                    (static_cast<std::uint32_t>(bytes[3]) << 24)));
        } else if (type == plat::regfile::REG_SZ && bytes.size() % 2 == 0) {
            String text;
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
                const auto c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
                if (c == 0) break;
                text += c;
            }
            values.push_back(Value::Text(utf8, ToUtf8(text)));
        } else {
            // Every other type or size is kept raw with its type, for example a REG_DWORD of three
            // bytes.
            values.push_back(
                Value::Hex(utf8, type, std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
        }
    }
    ::RegCloseKey(opened);
    // The values come in the order the registry enumerates them.
    return values;
}

} // namespace testsupport::detail
