// Names planted in a shared output folder by someone else: a link to a file outside
// the folder, a link that leads nowhere, or a file of another user under the name of
// one of the merge's working files. The merge creates its working files anew, so
// nothing outside the folder changes, nothing planted is written through, and the
// files it hands on belong to the user who runs it.
#include "merge_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace mergetest;

namespace {

const std::string kMaster = "A;1\r\nB;2\r\n";
const std::string kRecord = "B;5\r\nA;3\r\nZ;1\r\n"; // A lies behind B, Z is missing
const std::string kMerged = "A;3\r\nB;5\r\n";
const std::string kSecret = "geheim\r\n";

struct stat Lstat(const fs::path& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

TEST(PlantedNames, NothingPlantedIsWrittenThrough)
{
    enum class Kind { LinkToVictim, DanglingLink, ForeignFile };
    const std::pair<Kind, const char*> kinds[] = {{Kind::LinkToVictim, "link to a victim file"},
                                                  {Kind::DanglingLink, "dangling link"},
                                                  {Kind::ForeignFile, "file of another user"}};
    for (const char* planted : {"_temp.txt", "__temp.txt", "Nicht_angelegt.CSV"}) {
        for (const auto& [kind, what] : kinds) {
            SCOPED_TRACE(std::string(planted) + ", " + what);
            Scratch dir;
            WriteBytes(dir.Root() / "master.csv", kMaster);
            WriteBytes(dir.Out("~Daten.txt"), kRecord);
            WriteBytes(dir.Root() / "export.csv", "alt");
            ::chmod((dir.Root() / "export.csv").c_str(), 0600);
            const fs::path victim = dir.Root() / "fremd" / "geheim.txt";
            const fs::path nowhere = dir.Root() / "fremd" / "neu.txt";
            fs::create_directories(victim.parent_path());
            WriteBytes(victim, kSecret);
            const fs::path name = dir.Out(planted);
            if (kind == Kind::LinkToVictim) fs::create_symlink(victim, name);
            if (kind == Kind::DanglingLink) fs::create_symlink(nowhere, name);
            if (kind == Kind::ForeignFile) {
                WriteBytes(name, "999999");
                ::chmod(name.c_str(), 0666);
                if (::geteuid() == 0) {
                    ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
                }
            }

            TStringList keys, quantities;

            MergeMemory memory;
            RecordingHost host;
            RunMerge(dir.Settings(), keys, quantities, memory, host);

            EXPECT_EQ(host.messages, std::vector<std::string>{});
            EXPECT_EQ(ReadBytes(victim), kSecret);
            EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)));
            EXPECT_EQ(ReadBytes(dir.Root() / "export.csv"), kMerged);
            const struct stat exported = Lstat(dir.Root() / "export.csv");
            EXPECT_EQ(exported.st_uid, ::geteuid());
            EXPECT_EQ(exported.st_mode & 07777, 0600u); // the mode of the file it replaced
            for (const char* working : {"__temp.txt", "Nicht_angelegt.CSV"}) {
                const struct stat st = Lstat(dir.Out(working));
                EXPECT_TRUE(S_ISREG(st.st_mode)) << working;
                EXPECT_EQ(st.st_uid, ::geteuid()) << working;
            }
            EXPECT_EQ(ReadBytes(dir.Out("Nicht_angelegt.CSV")), "Z;1\r\n");
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Out("_temp.txt"))));
            EXPECT_EQ(ReadBytes(dir.Bak("Daten.txt")), kRecord);
        }
    }
}

} // namespace
