// The hive of HKEY_CURRENT_USER as text in the syntax of a registry export, and
// its parser and writer. Plain C++: the file, the lock and the atomic replace are
// the store's business (filestore.h). Names compare as regvalues.h says.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Varnholt\Morvek_CSV\Startwerte]
//   "Pfad"="C:\\Daten\\"
//   "Modus"=dword:00000001
//   "Pfad_Ex"=hex(2):43,00,3a,00,00,00
//
// A file is written as the registry editor writes its exports: UTF-16LE with a byte
// order mark and CR LF line ends, which `reg import` and a double-click on Windows
// take unchanged. Read are that form, UTF-8 (with or without a byte order mark: what
// the store wrote before) and the older form with the first line "REGEDIT4", 8-bit
// text in the ANSI code page whose hex(1), hex(2) and hex(7) data are ANSI bytes too
// (they are taken as UTF-16LE data, as the registry editor imports them). Which bytes
// hold which text is regtext.h's part.
//
// A string value escapes backslash and double quote with a backslash (read also:
// `\n` and `\r`, as Wine's registry editor writes line breaks); a dword is written
// as eight lower-case hex digits; every value in hex form (`hex:` and `hex(N):`, with
// `\` line continuations) is kept exactly as it was read, CRs at a line's end aside,
// when the file is written again. `@` names the default value of a key. Lines
// starting with ';' are comments and are not written back. Key and value names
// compare case-insensitively and keep the spelling they were stored with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/regstore/regtext.h"
#include "platform/regstore/regvalues.h"

namespace plat::regfile {

inline constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
inline constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

// The value types, as the values of a file carry them.
using regvalue::REG_BINARY;
using regvalue::REG_DWORD;
using regvalue::REG_EXPAND_SZ;
using regvalue::REG_MULTI_SZ;
using regvalue::REG_NONE;
using regvalue::REG_SZ;

struct Value {
    enum class Form { Text, Dword, Hex };

    std::string name; // UTF-8, as stored; empty for the default value "@"
    Form form = Form::Text;
    std::uint32_t type = REG_SZ;     // REG_SZ for Text, REG_DWORD for Dword, N for hex(N)
    std::string text;                // Form::Text: the text, UTF-8, unescaped
    std::uint32_t dword = 0;         // Form::Dword
    std::vector<std::uint8_t> bytes; // Form::Hex: the data
    std::string raw;                 // Form::Hex: the exact text after '=', written back unchanged

    static Value Text(std::string name, std::string utf8);
    static Value Dword(std::string name, std::uint32_t number);
    // A value in hex form of any type; raw is generated from the bytes.
    static Value Hex(std::string name, std::uint32_t type, std::vector<std::uint8_t> data);

    // The text of a REG_SZ or REG_EXPAND_SZ value, whether it is written as a
    // quoted text or in hex form (UTF-16LE, up to the first NUL). Empty optional
    // for any other type or malformed data.
    std::optional<std::u16string> AsText() const;
    // The number of a REG_DWORD value (dword: or hex(4) with four bytes).
    std::optional<std::uint32_t> AsDword() const;
};

struct Key {
    std::string path; // below the root, components joined by '\'; empty for the root
    std::vector<Value> values;
};

// The keys in file order. Every key listed exists; a key whose subkeys alone are
// listed exists as well.
class Hive {
public:
    Hive() = default;
    // Keys in this order; the caller sees to it that no path is listed twice.
    explicit Hive(std::vector<Key> keys) : keys_(std::move(keys)) {}

    bool KeyExists(std::string_view path) const;
    // Creates the key and every missing key above it; a new key is placed after
    // the last key below its parent, as an export orders them.
    void CreateKey(std::string_view path);
    // Null when the key is not listed (also for a key that only exists through
    // its subkeys).
    Key* FindKey(std::string_view path);
    const Key* FindKey(std::string_view path) const;
    const Value* FindValue(std::string_view path, std::string_view name) const;
    // Sets the value in an existing key (created if needed), replacing a value of
    // the same name of any type; the stored spelling of the name is kept.
    void SetValue(std::string_view path, Value value);
    // Removes the key, its values and every key below it. False when it does not
    // exist (the root cannot be removed).
    bool DeleteKey(std::string_view path);

    // Every key and value of `other` into this hive, as a registry import does: keys
    // are created, values set, nothing else changes. A key new to this hive goes
    // after its keys, the keys above it are not listed (they exist through it). Time
    // linear in the two hives, however deep their keys are nested.
    void Import(const Hive& other);

    const std::vector<Key>& Keys() const { return keys_; }

private:
    std::vector<Key> keys_;
};

struct ParseResult {
    bool ok = false;
    Hive hive;
    int line = 0;      // where parsing failed (1-based)
    std::string error; // what failed, German
};

// The bytes of a file in any of the forms read; an empty text (or one holding only
// white space) is an empty hive.
ParseResult Parse(std::string_view bytes);
// The hive as UTF-8 text with LF line ends (what the file says, in the form the
// tests and the command line show it).
std::string Serialize(const Hive& hive);
// The hive as the file holds it: FileBytes(Serialize(hive)).
std::optional<std::string> SerializeFile(const Hive& hive);

} // namespace plat::regfile
