// Whole files as bytes, and the fixtures in tests/data.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// The file's bytes; nothing when it is no file or cannot be read.
std::optional<std::string> ReadBytes(const std::filesystem::path& path);
// Writes the bytes as the whole file, making the folders above it; raises
// std::runtime_error when that fails.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// A path given in UTF-8 (the names the tests spell), whatever the system's 8-bit
// code page.
std::filesystem::path Utf8Path(const std::string& utf8);

// tests/data/<relative> ("/"-separated), and the bytes of that file; raises
// std::runtime_error when it cannot be read.
std::filesystem::path FixturePath(const std::string& relative);
std::string Fixture(const std::string& relative);

} // namespace testsupport
