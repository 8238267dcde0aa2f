// The Linux settings store's file as the tests read it.
#pragma once

#include <string>

namespace testsupport {

// The text of a store file's bytes: the store writes UTF-16LE with a byte order mark
// and CR LF, as the registry editor does; that is given as UTF-8 with LF line ends.
// Bytes in any other form (an old UTF-8 store, a damaged file) come back unchanged.
std::string StoreFileText(const std::string& bytes);

} // namespace testsupport
