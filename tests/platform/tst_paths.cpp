#include "platform/core/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PathCase {
    const char* path;
    const char* folder; // ExtractFilePath
    const char* name;   // ExtractFileName
};

const PathCase kPathCases[] = {
    {"", "", ""},
    {"Inventur.txt", "", "Inventur.txt"},
    {"/home/a/Inventur.txt", "/home/a/", "Inventur.txt"},
    {"C:\\Daten\\Inventur.txt", "C:\\Daten\\", "Inventur.txt"},
    // Mixed delimiters: the last one of either kind counts.
    {"C:\\Daten/Sub\\x.txt", "C:\\Daten/Sub\\", "x.txt"},
    {"/home/a\\x.txt", "/home/a\\", "x.txt"},
    {"C:\\Daten\\", "C:\\Daten\\", ""},
    {"/", "/", ""},
    {"\\", "\\", ""},
    // A dot in a folder name is no extension and no delimiter.
    {"/a.b/c", "/a.b/", "c"},
    // Umlauts in Windows-1252 ("\xe4" is a-umlaut) are bytes like any other.
    {"/M\xe4rz/\xe4.txt", "/M\xe4rz/", "\xe4.txt"},
};

TEST(Paths, FolderAndNameParts)
{
    for (const PathCase& c : kPathCases) {
        EXPECT_EQ(plat::ExtractFilePath(c.path), c.folder) << c.path;
        EXPECT_EQ(plat::ExtractFileName(c.path), c.name) << c.path;
        // The two parts are the whole path.
        EXPECT_EQ(std::string(c.folder) + c.name, c.path) << c.path;
    }
}

TEST(Paths, TrailingDelimiterIsAddedOnlyWhereNoneIs)
{
    const std::string own(1, plat::kPathDelimiter);
    const struct {
        const char* path;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"/opt/morvek", "/opt/morvek" + own},
        {"/opt/morvek/", "/opt/morvek/"},
        {"C:\\Morvek\\", "C:\\Morvek\\"},
        {"C:\\Morvek", "C:\\Morvek" + own},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::IncludeTrailingPathDelimiter(c.path), c.expected) << c.path;
}

} // namespace
