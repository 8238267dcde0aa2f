// Whole files as bytes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// The file's bytes; nothing when it is no file or cannot be read.
std::optional<std::string> TryReadFileBytes(const std::filesystem::path& path);
// The file's bytes; empty when it is no file or cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
// Writes the bytes as the whole file, making the folders above it; raises
// std::runtime_error when that fails.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

} // namespace testsupport
