// What the start says when the vendor library cannot be loaded: which of the two
// libraries is missing, or that Gelmar.dll is there and does not load, and the folder
// where both belong.
#include "device_support.h"

#include "device/GelmarLibrary.h"

#include <gtest/gtest.h>

using namespace devtest;

namespace {

// A folder as the message names it: UTF-8, without the closing delimiter.
std::string Shown(const fs::path& folder)
{
    const std::u8string text = folder.u8string();
    return std::string(text.begin(), text.end());
}

std::string Message(const std::string& what, const fs::path& folder)
{
    return what +
           "\nGelmar.dll und Communication.dll des Geräteherstellers gehören in den Ordner " +
           Shown(folder) + "!\nProgramm wird beendet!";
}

// The line under a library that does not load: the libraries must be of the
// program's width.
std::string MustMatch()
{
    const std::string bits = sizeof(void*) == 8 ? "64" : "32";
    return "\nGelmar.dll und Communication.dll müssen zum Programm passen (32 oder 64 Bit): "
           "dieses Programm ist ein " +
           bits + "-Bit-Programm und braucht die " + bits + "-Bit-Bibliotheken.";
}

struct Case {
    const char* name;
    std::vector<const char*> inProgramFolder, inWorkingFolder;
    std::string what;  // the lines before the folder
    bool namesWorking; // the folder named is the working folder
};

TEST(VendorLibraryProblem, NamesTheMissingLibraryAndTheFolder)
{
    const Case cases[] = {
        {"neither library", {}, {}, "Gelmar.dll fehlt!", false},
        {"only Communication.dll", {"Communication.dll"}, {}, "Gelmar.dll fehlt!", false},
        {"only Gelmar.dll", {"Gelmar.dll"}, {}, "Communication.dll fehlt!", false},
        {"both, and Gelmar.dll does not load",
         {"Gelmar.dll", "Communication.dll"},
         {},
         "Gelmar.dll kann nicht geladen werden: kaputt (193)!" + MustMatch(),
         false},
        {"Communication.dll in the working folder, where the system finds it too",
         {"Gelmar.dll"},
         {"Communication.dll"},
         "Gelmar.dll kann nicht geladen werden: kaputt (193)!" + MustMatch(),
         false},
        {"Gelmar.dll in the working folder only",
         {},
         {"Gelmar.dll"},
         "Communication.dll fehlt!",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir program, working;
        for (const char* name : c.inProgramFolder)
            testsupport::WriteBytes(program.path() / name, "x");
        for (const char* name : c.inWorkingFolder)
            testsupport::WriteBytes(working.path() / name, "x");
        WorkingFolder in(working.path());
        const fs::path folder = c.namesWorking ? fs::current_path() : program.path();
        EXPECT_EQ(ToUtf8(VendorLibraryProblem(Shown(program.path()), "kaputt (193)")),
                  Message(c.what, folder));
    }
}

// The loader's own message, from a Gelmar.dll that is no library, with its insert
// filled: the system's text for it is "Bad EXE format for %1" (193) on Windows, and
// the box showed the "%1".
TEST(VendorLibraryProblem, GivesTheLoadersMessageForALibraryThatDoesNotLoad)
{
    TempDir program, working;
    testsupport::WriteBytes(program.path() / "Gelmar.dll", "no library");
    testsupport::WriteBytes(program.path() / "Communication.dll", "no library");
    WorkingFolder in(working.path());
    std::string error;
    ASSERT_EQ(LoadGelmarLibrary(Shown(program.path()), error), nullptr);
    ASSERT_NE(error, "");
    EXPECT_EQ(error.find("%1"), std::string::npos) << error;
#ifdef _WIN32
    // The reason after the path names the library.
    const std::size_t reason = error.find(": ");
    ASSERT_NE(reason, std::string::npos) << error;
    EXPECT_NE(error.find("Gelmar.dll", reason), std::string::npos) << error;
#endif
    EXPECT_EQ(ToUtf8(VendorLibraryProblem(Shown(program.path()), error)),
              Message("Gelmar.dll kann nicht geladen werden: " + error + "!" + MustMatch(),
                      program.path()));
}

} // namespace
