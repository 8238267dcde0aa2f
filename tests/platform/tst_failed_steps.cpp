// The step hook failing a step, as a failing disk would: each operation of the file
// layer, with each error, reports failure and leaves the names as they were (a short
// write: half the bytes in the file).
#include "file_bytes.h"
#include "platform/core/files.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using plat::TFile;
using plat::testing::StepError;

namespace {

// failingStep names the step for the hook to fail next; FailNamedStep sets it back to nullptr on
// the first match, so only one call fails and the test can tell whether the step was reached.
const char* failingStep = nullptr;
StepError failingWith = StepError::None;

// The file layer calls this hook with a step name and a path, and the path is ignored; on a match
// it fails the step with failingWith.
void FailNamedStep(const char* step, const AnsiString&)
{
    if (failingStep != nullptr && std::strcmp(step, failingStep) == 0) {
        failingStep = nullptr; // once
        plat::testing::FailStep(failingWith);
    }
}

TEST(FailedSteps, EveryOperationReportsTheFailureAndLeavesTheNamesAsTheyWere)
{
    const testsupport::TScratchFolder scratch("morvek-fehlschritte");
    const std::string root = scratch.path().string() + "/";
    const auto read = [&](const std::string& name) {
        return testsupport::ReadBytes(root + name).value_or("(fehlt)");
    };
    struct Case {
        const char* step;
        // Runs the operation on a folder holding a.txt ("alt") and b.txt ("neu"):
        // whether it reported success.
        std::function<bool()> run;
        const char* a; // a.txt afterwards
        const char* b; // b.txt afterwards
        const char* c; // c.txt afterwards
    };
    // The two create cases cover Create on a new name and CreateNew on an existing one; the two
    // write cases cover Write and WritePieces, whose short write keeps "abc", half of "abcdef".
    const Case cases[] = {
        {"create",
         [&] {
             TFile f;
             return f.Open(root + "c.txt", TFile::Mode::Create);
         },
         "alt", "neu", "(fehlt)"},
        {"create",
         [&] {
             TFile f;
             return f.Open(root + "a.txt", TFile::Mode::CreateNew);
         },
         "alt", "neu", "(fehlt)"},
        {"write",
         [&] {
             TFile f;
             const bool open = f.Open(root + "c.txt", TFile::Mode::Create);
             const bool written = f.Write("abcdef", 6);
             // Close comes first in the expression, so it runs even when Open or Write failed; the
             // failure then shows up through open or written.
             return f.Close() && open && written;
         },
         "alt", "neu", "abc"}, // empty but for the short write
        {"write",
         [&] {
             TFile f;
             const TFile::Piece pieces[] = {{"abcdef", 6}, {"gh", 2}};
             const bool open = f.Open(root + "c.txt", TFile::Mode::Create);
             const bool written = f.WritePieces(pieces, 2);
             return f.Close() && open && written;
         },
         "alt", "neu", "abc"},
        {"close",
         [&] {
             TFile f;
             // Here the && chain stops at the first failure; only Close fails, so the "x" already
             // written stays in c.txt.
             return f.Open(root + "c.txt", TFile::Mode::Create) && f.Write("x", 1) && f.Close();
         },
         "alt", "neu", "x"},
        {"delete", [&] { return plat::DeleteFile(root + "a.txt"); }, "alt", "neu", "(fehlt)"},
        {"move", [&] { return plat::MoveFile(root + "a.txt", root + "c.txt"); }, "alt", "neu",
         "(fehlt)"},
        {"replace", [&] { return plat::ReplaceFile(root + "b.txt", root + "a.txt"); }, "alt",
         "neu", "(fehlt)"},
        {"copy", [&] { return plat::CopyFile(root + "a.txt", root + "c.txt", true); }, "alt",
         "neu", "(fehlt)"},
        {"copy-rename", [&] { return plat::CopyFile(root + "a.txt", root + "b.txt", false); },
         "alt", "neu", "(fehlt)"},
        {"sync", [&] { return plat::MakeDurable(root + "a.txt"); }, "alt", "neu", "(fehlt)"},
    };
    plat::testing::SetStepHook(FailNamedStep);
    // Every case runs under each of the four errors; the folder is emptied and a.txt and b.txt are
    // rewritten each time, so no case sees another's leftovers.
    for (const StepError error :
         {StepError::DiskFull, StepError::AccessDenied, StepError::IoError, StepError::ShortWrite}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.step) + ", error " + std::to_string(static_cast<int>(error)));
            for (const auto& entry : fs::directory_iterator(scratch.path()))
                fs::remove(entry.path());
            testsupport::WriteBytes(root + "a.txt", "alt");
            testsupport::WriteBytes(root + "b.txt", "neu");
            failingStep = c.step;
            failingWith = error;
            EXPECT_FALSE(c.run());
            // A failingStep that is still set means the operation never called the hook for that
            // step, so its false result came from something else.
            EXPECT_EQ(failingStep, nullptr) << "the step was not taken";
            const bool shortWrite =
                error == StepError::ShortWrite && std::strcmp(c.step, "write") == 0;
            // For a write that fails with anything but ShortWrite, c.txt exists but stays empty,
            // since Create made it; only the short write leaves the "abc" from the table.
            const std::string cAfter = std::strcmp(c.step, "write") == 0 && !shortWrite ? "" : c.c;
            EXPECT_EQ(read("a.txt"), c.a);
            EXPECT_EQ(read("b.txt"), c.b);
            EXPECT_EQ(read("c.txt"), cAfter);
            // No scratch file of a copy is left beside its target.
            int files = 0;
            for (const auto& entry : fs::directory_iterator(scratch.path()))
                files += entry.is_regular_file();
            // Counting regular files finds a temporary file left beside a target: two when c.txt
            // must be absent, three otherwise.
            EXPECT_EQ(files, cAfter == "(fehlt)" ? 2 : 3);
        }
    }
    // The hook is removed so that later tests run without it.
    plat::testing::SetStepHook(nullptr);
}

} // namespace
