// The .reg parser on any bytes (every form it reads: UTF-16LE, UTF-8, REGEDIT4):
// no crash, and a file that parses is written out by the writer as a text that
// parses to the same keys and values, and that the writer writes out again byte for
// byte; in the file's own form (UTF-16LE, CR LF) it parses to them as well.
#include "FuzzScratch.h"

#include "platform/regstore/regfile.h"

#include <cstdint>

namespace {

using namespace fuzzsupport;
namespace rf = plat::regfile;

bool SameValue(const rf::Value& a, const rf::Value& b)
{
    return a.name == b.name && a.form == b.form && a.type == b.type && a.text == b.text &&
           a.dword == b.dword && a.bytes == b.bytes;
}

bool SameHive(const rf::Hive& a, const rf::Hive& b)
{
    if (a.Keys().size() != b.Keys().size()) return false;
    for (std::size_t k = 0; k < a.Keys().size(); ++k) {
        const rf::Key& x = a.Keys()[k];
        const rf::Key& y = b.Keys()[k];
        if (x.path != y.path || x.values.size() != y.values.size()) return false;
        for (std::size_t v = 0; v < x.values.size(); ++v)
            if (!SameValue(x.values[v], y.values[v])) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const rf::ParseResult first = rf::Parse(text);
    if (!first.ok) {
        FUZZ_CHECK(first.line >= 1 && !first.error.empty());
        return 0;
    }
    for (const rf::Key& key : first.hive.Keys()) {
        FUZZ_CHECK(first.hive.KeyExists(key.path));
        FUZZ_CHECK(first.hive.FindKey(key.path) == &key);
        for (const rf::Value& value : key.values) {
            FUZZ_CHECK(first.hive.FindValue(key.path, value.name) == &value);
            (void)value.AsText();
            (void)value.AsDword();
        }
    }
    const std::string written = rf::Serialize(first.hive);
    const rf::ParseResult second = rf::Parse(written);
    FUZZ_CHECK(second.ok);
    FUZZ_CHECK(SameHive(first.hive, second.hive));
    FUZZ_CHECK(rf::Serialize(second.hive) == written);
    // The file's own form (UTF-16LE, CR LF) holds the same keys and values.
    const auto file = rf::SerializeFile(first.hive);
    FUZZ_CHECK(file.has_value());
    const rf::ParseResult third = rf::Parse(*file);
    FUZZ_CHECK(third.ok);
    FUZZ_CHECK(SameHive(second.hive, third.hive));
    return 0;
}
