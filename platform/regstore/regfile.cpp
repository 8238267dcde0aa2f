#include "platform/regstore/regfile.h"

#include "platform/regstore/regfile_p.h"

#include "platform/core/codepage.h"

#include <algorithm>
#include <unordered_map>

namespace plat::regfile {

using regvalue::DwordOfBytes;
using regvalue::FoldUpper;
using regvalue::NamesEqual;
using regvalue::NextCodePoint;
using regvalue::NormalizeKeyPath;
using regvalue::TextOfUtf16le;

namespace {

bool DecodeUtf8(std::string_view s, std::u32string& out)
{
    out.clear();
    std::size_t i = 0;
    char32_t cp = 0;
    while (i < s.size()) {
        if (!NextCodePoint(s, i, cp)) return false;
        out += cp;
    }
    return true;
}

std::vector<std::string_view> SplitPath(std::string_view path)
{
    std::vector<std::string_view> parts;
    if (path.empty()) return parts;
    std::size_t start = 0;
    for (;;) {
        const auto pos = path.find('\\', start);
        if (pos == std::string_view::npos) {
            parts.push_back(path.substr(start));
            return parts;
        }
        parts.push_back(path.substr(start, pos - start));
        start = pos + 1;
    }
}

bool PathsEqual(std::string_view a, std::string_view b)
{
    const auto pa = SplitPath(a);
    const auto pb = SplitPath(b);
    if (pa.size() != pb.size()) return false;
    for (std::size_t i = 0; i < pa.size(); ++i) {
        if (!NamesEqual(pa[i], pb[i])) return false;
    }
    return true;
}

// Whether `path` is `parent` or lies below it.
bool IsAtOrBelow(std::string_view path, std::string_view parent)
{
    const auto pp = SplitPath(path);
    const auto pr = SplitPath(parent);
    if (pp.size() < pr.size()) return false;
    for (std::size_t i = 0; i < pr.size(); ++i) {
        if (!NamesEqual(pp[i], pr[i])) return false;
    }
    return true;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned HexDigit(char c)
{
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return static_cast<unsigned>(c - 'A' + 10);
}

// 1 to 8 hex digits.
std::optional<std::uint32_t> ParseHexNumber(std::string_view s)
{
    if (s.empty() || s.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : s) {
        if (!IsHexDigit(c)) return std::nullopt;
        v = (v << 4) | HexDigit(c);
    }
    return v;
}

constexpr char kHexDigits[] = "0123456789abcdef";

std::string HexNumber(std::uint32_t v, int width)
{
    std::string s(static_cast<std::size_t>(width), '0');
    for (int i = width - 1; i >= 0; --i) {
        s[static_cast<std::size_t>(i)] = kHexDigits[v & 0xF];
        v >>= 4;
    }
    return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i];
        char b = prefix[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != b) return false;
    }
    return true;
}

std::string Quote(std::string_view s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// A quoted text starting at s[pos] == '"'; on success pos is after the closing quote.
bool ParseQuoted(std::string_view s, std::size_t& pos, std::string& out)
{
    out.clear();
    ++pos;
    while (pos < s.size()) {
        const char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\') {
            if (pos + 1 >= s.size()) return false;
            // \n and \r: Wine's registry editor writes line breaks so.
            const char e = s[pos + 1];
            if (e == 'n') {
                out += '\n';
            } else if (e == 'r') {
                out += '\r';
            } else if (e == '\\' || e == '"') {
                out += e;
            } else {
                return false;
            }
            pos += 2;
            continue;
        }
        out += c;
        ++pos;
    }
    return false;
}

// Comma-separated bytes, each one or two hex digits; an empty text is no bytes, and
// a comma after the last byte ends the list (as the registry editor reads it).
bool ParseByteList(std::string_view s, std::vector<std::uint8_t>& out)
{
    out.clear();
    s = TrimRight(TrimLeft(s));
    if (!s.empty() && s.back() == ',') s = TrimRight(s.substr(0, s.size() - 1));
    if (s.empty()) return true;
    std::size_t start = 0;
    for (;;) {
        const auto comma = s.find(',', start);
        const auto token = TrimRight(
            TrimLeft(s.substr(start, comma == std::string_view::npos ? s.npos : comma - start)));
        if (token.empty() || token.size() > 2) return false;
        const auto v = ParseHexNumber(token);
        if (!v) return false;
        out.push_back(static_cast<std::uint8_t>(*v));
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}

// The name with every letter folded as NamesEqual folds it (valid UTF-8 only).
std::string Folded(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    char32_t cp = 0;
    while (i < s.size()) {
        if (!NextCodePoint(s, i, cp)) return std::string(s);
        AppendUtf8(out, FoldUpper(cp));
    }
    return out;
}

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// What a quoted line cannot carry: such a text is kept in hex form.
bool NeedsHex(std::string_view s)
{
    return HasLineBreak(s) || s.find('\0') != std::string_view::npos;
}

bool IsComment(std::string_view trimmed)
{
    return !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
}

// The data of a value line without a comment after it (";" outside a quoted text,
// after the data) and without the blanks around it.
std::string_view WithoutComment(std::string_view data)
{
    const auto semicolon = data.find(';');
    return TrimRight(TrimLeft(data.substr(0, semicolon)));
}

bool IsTextType(std::uint32_t type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// hex(1), hex(2) and hex(7) data of a "REGEDIT4" file are ANSI bytes: they are
// taken as the UTF-16LE data the value holds, as the registry editor imports them.
void WidenAnsiText(Value& v)
{
    if (v.form != Value::Form::Hex || !IsTextType(v.type)) return;
    const String text =
        FromAnsi(std::string_view(reinterpret_cast<const char*>(v.bytes.data()), v.bytes.size()));
    std::vector<std::uint8_t> wide;
    wide.reserve(text.size() * 2);
    for (char16_t c : text) {
        wide.push_back(static_cast<std::uint8_t>(c & 0xFF));
        wide.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    v = Value::Hex(std::move(v.name), v.type, std::move(wide));
}

} // namespace

// --- The file's bytes --------------------------------------------------------

std::optional<std::string> SerializeFile(const Hive& hive)
{
    return FileBytes(Serialize(hive));
}

// --- Value -----------------------------------------------------------------

Value Value::Text(std::string name, std::string utf8)
{
    Value v;
    v.name = std::move(name);
    v.form = Form::Text;
    v.type = REG_SZ;
    v.text = std::move(utf8);
    return v;
}

Value Value::Dword(std::string name, std::uint32_t number)
{
    Value v;
    v.name = std::move(name);
    v.form = Form::Dword;
    v.type = REG_DWORD;
    v.dword = number;
    return v;
}

Value Value::Hex(std::string name, std::uint32_t type, std::vector<std::uint8_t> data)
{
    Value v;
    v.name = std::move(name);
    v.form = Form::Hex;
    v.type = type;
    v.bytes = std::move(data);
    std::string digits = HexNumber(type, 8);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    v.raw = type == REG_BINARY ? std::string("hex:") : "hex(" + digits + "):";
    for (std::size_t i = 0; i < v.bytes.size(); ++i) {
        if (i) v.raw += ',';
        v.raw += HexNumber(v.bytes[i], 2);
    }
    return v;
}

std::optional<std::u16string> Value::AsText() const
{
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    if (form == Form::Text) {
        std::u32string cps;
        if (!DecodeUtf8(text, cps)) return std::nullopt;
        std::u16string out;
        for (char32_t c : cps)
            AppendUtf16(out, c);
        return out;
    }
    if (form != Form::Hex) return std::nullopt;
    return TextOfUtf16le(bytes.data(), bytes.size());
}

std::optional<std::uint32_t> Value::AsDword() const
{
    if (type != REG_DWORD) return std::nullopt;
    if (form == Form::Dword) return dword;
    if (form == Form::Hex && bytes.size() == 4) return DwordOfBytes(bytes.data());
    return std::nullopt;
}

// --- Hive ------------------------------------------------------------------

bool Hive::KeyExists(std::string_view path) const
{
    if (path.empty()) return true;
    return std::any_of(keys_.begin(), keys_.end(),
                       [&](const Key& k) { return IsAtOrBelow(k.path, path); });
}

Key* Hive::FindKey(std::string_view path)
{
    for (auto& k : keys_) {
        if (PathsEqual(k.path, path)) return &k;
    }
    return nullptr;
}

const Key* Hive::FindKey(std::string_view path) const
{
    return const_cast<Hive*>(this)->FindKey(path);
}

void Hive::CreateKey(std::string_view path)
{
    if (path.empty()) {
        if (!FindKey(path)) keys_.insert(keys_.begin(), Key{});
        return;
    }
    const auto parts = SplitPath(path);
    std::size_t prefixLen = 0;
    for (std::size_t level = 0; level < parts.size(); ++level) {
        const std::size_t parentLen = prefixLen;
        prefixLen += (level ? 1 : 0) + parts[level].size();
        const auto prefix = path.substr(0, prefixLen);
        if (FindKey(prefix)) continue;
        auto pos = keys_.end();
        if (level > 0) {
            const auto parent = path.substr(0, parentLen);
            for (auto it = keys_.begin(); it != keys_.end(); ++it) {
                if (IsAtOrBelow(it->path, parent)) pos = it + 1;
            }
        }
        keys_.insert(pos, Key{std::string(prefix), {}});
    }
}

const Value* Hive::FindValue(std::string_view path, std::string_view name) const
{
    const Key* k = FindKey(path);
    if (!k) return nullptr;
    for (const auto& v : k->values) {
        if (NamesEqual(v.name, name)) return &v;
    }
    return nullptr;
}

void Hive::SetValue(std::string_view path, Value value)
{
    Key* k = FindKey(path);
    if (!k) {
        CreateKey(path);
        k = FindKey(path);
    }
    for (auto& v : k->values) {
        if (NamesEqual(v.name, value.name)) {
            value.name = v.name;
            v = std::move(value);
            return;
        }
    }
    k->values.push_back(std::move(value));
}

bool Hive::DeleteKey(std::string_view path)
{
    if (path.empty() || !KeyExists(path)) return false;
    std::erase_if(keys_, [&](const Key& k) { return IsAtOrBelow(k.path, path); });
    return true;
}

void Hive::Import(const Hive& other)
{
    std::unordered_map<std::string, std::size_t> keyIndex; // folded path -> index
    keyIndex.reserve(keys_.size() + other.keys_.size());
    for (std::size_t k = 0; k < keys_.size(); ++k)
        keyIndex.emplace(Folded(keys_[k].path), k);
    for (const Key& key : other.keys_) {
        const auto [it, added] = keyIndex.try_emplace(Folded(key.path), keys_.size());
        if (added) {
            keys_.push_back(key);
            continue;
        }
        std::vector<Value>& values = keys_[it->second].values;
        std::unordered_map<std::string, std::size_t> valueIndex;
        for (std::size_t v = 0; v < values.size(); ++v)
            valueIndex.emplace(Folded(values[v].name), v);
        for (const Value& value : key.values) {
            const auto [at, fresh] = valueIndex.try_emplace(Folded(value.name), values.size());
            if (fresh) {
                values.push_back(value);
            } else {
                Value replaced = value;
                replaced.name = values[at->second].name; // the stored spelling stays
                values[at->second] = std::move(replaced);
            }
        }
    }
}

namespace {

// The text's lines, without their line ends.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start <= text.size();) {
        const auto nl = text.find('\n', start);
        auto line = text.substr(start, nl == std::string_view::npos ? text.npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// The key path below the root that a "[...]" line names; null, or what is wrong.
const char* KeyOfLine(std::string_view line, std::string& path)
{
    static const std::string outside = "Schlüssel außerhalb von " + std::string(kRoot);
    if (line.back() != ']') return "Schlüsselzeile ohne \"]\"";
    const auto inner = line.substr(1, line.size() - 2);
    if (!inner.empty() && inner.front() == '-') return "Löschanweisungen sind nicht erlaubt";
    if (!StartsWithNoCase(inner, kRoot)) return outside.c_str();
    auto rest = inner.substr(kRoot.size());
    if (!rest.empty()) {
        if (rest.front() != '\\') return outside.c_str();
        rest.remove_prefix(1);
        const auto normal = NormalizeKeyPath(rest);
        if (rest.empty() || !normal || *normal != rest) return "leerer Schlüsselname";
    }
    path = std::string(rest);
    return nullptr;
}

constexpr const char* kBadBytes = "ungültige Bytes in \"hex\"";

// The value in hex form whose data `data` starts on lines[i], into v (its name set);
// i is left on its last continuation line. Null, or what is wrong (kBadBytes for the
// list's bytes).
const char* ReadHexValue(const std::vector<std::string_view>& lines, std::size_t& i,
                         std::string_view data, Value& v)
{
    std::uint32_t type = REG_BINARY;
    std::size_t colon = 3;
    if (data.size() > 3 && data[3] == '(') {
        const auto close = data.find(')', 4);
        if (close == std::string_view::npos) return "\")\" fehlt nach \"hex(\"";
        const auto t = ParseHexNumber(data.substr(4, close - 4));
        if (!t) return "ungültiger Typ in \"hex(...)\"";
        type = *t;
        colon = close + 1;
    }
    if (colon >= data.size() || data[colon] != ':') return "\":\" fehlt nach \"hex\"";
    // The raw text keeps the line as written (trailing white space too) so
    // the value is written back unchanged - but for CRs at its end: written
    // before the line feed they would read as the line end next time.
    const auto keptLine = [](std::string_view l) {
        while (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        return l;
    };
    std::string raw(
        keptLine(lines[i].substr(static_cast<std::size_t>(data.data() - lines[i].data()))));
    // A list in a form of its own (a comment, a line left out, a comma after
    // the last byte) is written back in the export's form.
    bool ownForm = false;
    const auto listPart = [&](std::string_view part) {
        if (part.find(';') != std::string_view::npos) ownForm = true;
        return WithoutComment(part);
    };
    std::string list(listPart(data.substr(colon + 1)));
    auto continues = [](const std::string& s) { return !s.empty() && s.back() == '\\'; };
    while (continues(list)) {
        // In place: a copy of the list for every continuation line made a
        // long value quadratic to read.
        list.resize(TrimRight(std::string_view(list).substr(0, list.size() - 1)).size());
        // Blank and comment lines among the continuation lines are passed
        // over; a "\" at the end of the file ends the list.
        std::size_t next = i + 1;
        while (next < lines.size() &&
               (TrimRight(TrimLeft(lines[next])).empty() || IsComment(TrimLeft(lines[next]))))
            ++next;
        if (next >= lines.size()) {
            ownForm = true;
            i = lines.size() - 1;
            break;
        }
        if (next != i + 1) ownForm = true;
        i = next;
        raw += '\n';
        raw += keptLine(lines[i]);
        list += listPart(lines[i]);
    }
    if (!list.empty() && list.back() == ',') ownForm = true;
    v.form = Value::Form::Hex;
    v.type = type;
    v.raw = std::move(raw);
    if (!ParseByteList(list, v.bytes)) return kBadBytes;
    if (ownForm) v = Value::Hex(std::move(v.name), v.type, std::move(v.bytes));
    return nullptr;
}

} // namespace

// --- Parse and Serialize ----------------------------------------------------

ParseResult Parse(std::string_view bytes)
{
    ParseResult result;
    const DecodedFile file = DecodeFile(bytes);
    if (!file.ok) {
        result.line = file.line;
        result.error = file.error;
        return result;
    }
    const std::string_view text = file.text;

    const std::vector<std::string_view> lines = SplitLines(text);

    auto fail = [&](std::size_t index, std::string what) {
        result.ok = false;
        result.line = static_cast<int>(index) + 1;
        result.error = std::move(what);
        result.hive = Hive{};
        return result;
    };

    bool anyContent = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!ValidUtf8(lines[i])) return fail(i, "kein gültiges UTF-8");
        if (!TrimRight(TrimLeft(lines[i])).empty()) anyContent = true;
    }
    if (!anyContent) {
        result.ok = true;
        return result;
    }
    // Blanks before the header, a key, a name, around "=" and after "dword:", comment
    // lines (";" and "#"), a comment after a value, and in hex lists a comma after the
    // last byte, comments and blank lines among the continuation lines and a "\" at
    // the file's end: the forms people give files they edit, read as the registry
    // editor reads them.
    const auto header = TrimRight(TrimLeft(lines[0]));
    const bool ansiTexts = header == kHeader4;
    if (header != kHeader && !ansiTexts)
        return fail(0, "die erste Zeile ist nicht \"" + std::string(kHeader) + "\"");

    // Keys and values as read; repeated sections merge, a repeated value replaces
    // the earlier one (keeping its place and spelling).
    std::vector<Key> keys;
    std::unordered_map<std::string, std::size_t> keyIndex; // folded path -> index
    std::vector<std::unordered_map<std::string, std::size_t>> valueIndex;
    std::optional<std::size_t> current;
    auto openKey = [&](std::string path) {
        const auto [it, added] = keyIndex.try_emplace(Folded(path), keys.size());
        if (added) {
            keys.push_back(Key{std::move(path), {}});
            valueIndex.emplace_back();
        }
        current = it->second;
    };
    auto addValue = [&](Value v) {
        auto& values = keys[*current].values;
        const auto [it, added] = valueIndex[*current].try_emplace(Folded(v.name), values.size());
        if (added) {
            values.push_back(std::move(v));
        } else {
            v.name = values[it->second].name;
            values[it->second] = std::move(v);
        }
    };
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto line = TrimRight(TrimLeft(lines[i]));
        if (line.empty() || IsComment(line)) continue;

        if (line.front() == '[') {
            std::string path;
            if (const char* error = KeyOfLine(line, path)) return fail(i, error);
            openKey(std::move(path));
            continue;
        }

        if (line.front() != '"' && line.front() != '@') return fail(i, "unbekannte Zeile");
        if (!current) return fail(i, "Wert vor dem ersten Schlüssel");
        std::size_t pos = 0;
        std::string name;
        if (line.front() == '@') {
            pos = 1;
        } else if (!ParseQuoted(line, pos, name)) {
            return fail(i, "Wertname nicht richtig in Anführungszeichen");
        } else if (HasLineBreak(name)) {
            return fail(i, "Zeilenumbruch im Wertnamen");
        }
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        if (pos >= line.size() || line[pos] != '=')
            return fail(i, "\"=\" fehlt nach dem Wertnamen");
        ++pos;
        const auto data = TrimLeft(line.substr(pos));

        if (!data.empty() && data.front() == '"') {
            std::size_t p = 0;
            std::string textValue;
            if (!ParseQuoted(data, p, textValue) || !WithoutComment(data.substr(p)).empty())
                return fail(i, "Text nicht richtig in Anführungszeichen");
            // A line break or a NUL cannot stand in a quoted text: such a text is kept
            // in hex form, as it is written.
            if (NeedsHex(textValue))
                addValue(Value::Hex(std::move(name), REG_SZ,
                                    regvalue::Utf16leBytes(FromUtf8(textValue))));
            else
                addValue(Value::Text(std::move(name), std::move(textValue)));
        } else if (StartsWithNoCase(data, "dword:")) {
            const auto number = ParseHexNumber(WithoutComment(data.substr(6)));
            if (!number) return fail(i, "ungültige Zahl nach \"dword:\"");
            addValue(Value::Dword(std::move(name), *number));
        } else if (StartsWithNoCase(data, "hex")) {
            const std::size_t first = i;
            Value v;
            v.name = std::move(name);
            if (const char* error = ReadHexValue(lines, i, data, v)) {
                // A list's bytes fail where the value starts.
                return fail(error == kBadBytes ? first : i, error);
            }
            if (ansiTexts) WidenAnsiText(v);
            addValue(std::move(v));
        } else if (data == "-") {
            return fail(i, "Löschanweisungen sind nicht erlaubt");
        } else {
            return fail(i, "unbekannter Werttyp");
        }
    }
    result.ok = true;
    result.hive = Hive(std::move(keys));
    return result;
}

std::string Serialize(const Hive& hive)
{
    std::string out(kHeader);
    out += "\n\n";
    for (const auto& key : hive.Keys()) {
        out += '[';
        out += kRoot;
        if (!key.path.empty()) {
            out += '\\';
            out += key.path;
        }
        out += "]\n";
        for (const auto& v : key.values) {
            out += v.name.empty() ? std::string("@") : Quote(v.name);
            out += '=';
            switch (v.form) {
            case Value::Form::Text:
                out += Quote(v.text);
                break;
            case Value::Form::Dword:
                out += "dword:" + HexNumber(v.dword, 8);
                break;
            case Value::Form::Hex:
                out += v.raw;
                break;
            }
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

} // namespace plat::regfile
