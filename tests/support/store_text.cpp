/*
 * Turns a store file's bytes into comparable text, passing through any bytes it cannot decode.
 */
#include "store_text.h"

#include "platform/regstore/regfile.h"

namespace testsupport {

std::string StoreFileText(const std::string& bytes)
{
    if (bytes.rfind("\xFF\xFE", 0) != 0) return bytes;
    const plat::regfile::DecodedFile file = plat::regfile::DecodeFile(bytes);
    if (!file.ok) return bytes;
    std::string text;
    text.reserve(file.text.size());
    for (std::size_t i = 0; i < file.text.size(); ++i) {
        // A CR is skipped only when an LF follows, so CR LF becomes LF while a lone CR stays.
        if (file.text[i] == '\r' && i + 1 < file.text.size() && file.text[i + 1] == '\n') continue;
        text += file.text[i];
    }
    return text;
}

} // namespace testsupport
