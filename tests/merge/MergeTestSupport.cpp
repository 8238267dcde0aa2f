#include "MergeTestSupport.h"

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

std::optional<std::string> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in || fs::is_directory(path)) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void RecordingHost::Message(const String& text)
{
    messages.push_back(ToUtf8(text));
}

Scratch::Scratch()
{
    std::string pattern = (fs::temp_directory_path() / "morvek-merge-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::create_directory(root_ / "out");
    fs::create_directory(root_ / "bak");
}

Scratch::~Scratch()
{
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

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
