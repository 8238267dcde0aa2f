// The syntax of the lines; the stores' own side is registry_values_<side>.cpp.
#include "registry_values.h"

#include "platform/core/codepage.h"
#include "platform/regstore/registry.h"
#include "registry_values_side.h"

#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

std::string StorePath(const String& key)
{
    // The store side takes the key as a UTF-8 path below HKEY_CURRENT_USER, and a key that has no
    // such path is refused here.
    const auto path = plat::registry::StoreKeyPath(HKEY_CURRENT_USER, key);
    if (!path) throw std::invalid_argument("no key path: " + ToUtf8(key));
    return *path;
}

std::string Line(const plat::regfile::Value& value)
{
    // Serializes a hive of one key that holds only this value, so the value's line is the first
    // line after the key's bracketed header.
    const std::string text =
        plat::regfile::Serialize(plat::regfile::Hive({plat::regfile::Key{"K", {value}}}));
    // The start is just past the first "]\n", and the cut ends at the next newline.
    const std::size_t start = text.find("]\n") + 2;
    return text.substr(start, text.find('\n', start) - start);
}

} // namespace

void SetRegistryValues(const String& key, const std::string& lines)
{
    // The text is a whole export with one key, so that Parse accepts the lines. The key named in
    // it does not matter, since only its values are stored, under StorePath(key).
    const std::string text =
        std::string(plat::regfile::kHeader) + "\n\n[HKEY_CURRENT_USER\\Werte]\n" + lines + "\n";
    const plat::regfile::ParseResult parsed = plat::regfile::Parse(text);
    // A failed parse is refused, and so is any line in `lines` that opens a second key, because it
    // would leave more than one key.
    if (!parsed.ok || parsed.hive.Keys().size() != 1)
        throw std::invalid_argument("no value lines: " + lines);
    detail::StoreValues(StorePath(key), parsed.hive.Keys().front().values);
}

std::string RegistryValueLines(const String& key)
{
    std::string lines;
    for (const plat::regfile::Value& value : detail::StoredValues(StorePath(key)))
        lines += Line(value) + "\n";
    return lines;
}

std::string RegistryValueLine(const String& key, const std::string& name)
{
    // Names match by plat::regvalue::NamesEqual, not byte for byte, and the first match in store
    // order wins.
    for (const plat::regfile::Value& value : detail::StoredValues(StorePath(key)))
        if (plat::regvalue::NamesEqual(value.name, name)) return Line(value);
    return {};
}

std::vector<std::string> ValueLines(const std::string& text, const std::string& keyPath)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    bool inKey = false;
    for (std::string line; std::getline(in, line);) {
        // Every bracketed line starts a new section, and only an exact match of the key's header
        // opens it. Lines before any header and blank lines are never taken, and each text line
        // counts as a line of its own.
        if (!line.empty() && line[0] == '[') {
            inKey = line == "[HKEY_CURRENT_USER\\" + keyPath + "]";
            continue;
        }
        if (inKey && !line.empty()) lines.push_back(line);
    }
    return lines;
}

std::string ValueLine(const std::string& text, const std::string& keyPath, const std::string& name)
{
    // A prefix match against the quoted name and "=", with the name spelled as in the file. For
    // example, "Modus" finds "\"Modus\"=dword:00000002".
    for (const std::string& line : ValueLines(text, keyPath))
        if (line.rfind("\"" + name + "\"=", 0) == 0) return line;
    return {};
}

} // namespace testsupport
