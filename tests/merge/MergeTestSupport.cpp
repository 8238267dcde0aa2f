/*
 * Gives the merge tests their file helpers, a host that keeps each message as UTF-8, and a scratch
 * root with "out" and "bak" folders that Settings points the merge's master, output, backup and
 * export paths into. Off Windows it also gives a lock that another process holds on a file for as
 * long as the object lives.
 */
#include "MergeTestSupport.h"

#include "file_bytes.h"
#include "platform/codepage.h"
#include "platform/files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef _WIN32
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace mergetest {

// Gives no value when the file cannot be read, so tests can tell a missing file from an empty one.
std::optional<std::string> ReadBytes(const fs::path& path)
{
    return testsupport::TryReadFileBytes(path);
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    testsupport::WriteFileBytes(path, bytes);
}

void RecordingHost::Message(const String& text)
{
    messages.push_back(ToUtf8(text));
}

Scratch::Scratch() : folder_("morvek-merge"), root_(folder_.path())
{
    fs::create_directory(root_ / "out");
    fs::create_directory(root_ / "bak");
}

Scratch::~Scratch() = default;

MergeSettings Scratch::Settings() const
{
    MergeSettings s;
    s.Nur_Geraet = false;
    s.Trennzeichen = String(1, u';');
    s.Anfuehrzeichen = false;
    s.Modus = 0;
    s.CSV_Datei = FromUtf8((root_ / "master.csv").string());
    s.Ausgabepfad = FromUtf8(OutPrefix());
    s.Sicherungspfad = FromUtf8(Bak().string()); // "bak/"
    s.Export_Datei = FromUtf8((root_ / "export.csv").string());
    return s;
}

#ifndef _WIN32
// The child runs the flock tool with "sleep 60" in a group of its own. The constructor then polls
// every 10 ms, at most 500 times (about 5 s), and returns as soon as opening the file for reading
// fails, which it takes as the lock being held.
OtherProcessLock::OtherProcessLock(const fs::path& path) : path_(path)
{
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setpgid(0, 0); // flock runs sleep as its child: end both together
        ::execlp("flock", "flock", path.c_str(), "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(pid_, pid_);
    // Wait until the lock is really taken.
    for (int i = 0; i < 500; ++i) {
        plat::TFile probe;
        if (!probe.Open(Utf8ToAnsi(path.string()), plat::TFile::Mode::Read)) return;
        probe.Close();
        ::usleep(10000);
    }
}

// Killing the negative pid ends flock and its sleep together. After reaping the child, it waits up
// to about 5 s until the file opens again.
OtherProcessLock::~OtherProcessLock()
{
    ::kill(-pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    for (int i = 0; i < 500; ++i) {
        plat::TFile probe;
        if (probe.Open(Utf8ToAnsi(path_.string()), plat::TFile::Mode::Read)) return;
        ::usleep(10000);
    }
}

#endif

fs::path DataDir()
{
    return fs::path(MORVEK_TEST_DATA) / "merge";
}

} // namespace mergetest
