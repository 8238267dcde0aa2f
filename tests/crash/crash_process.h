// One cycle of morvek-crash-cycle in a process of its own, on a prepared folder.
#pragma once

#include "file_bytes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace crashtest {

struct Outcome {
    bool killed = false; // ended by SIGKILL (the crash it was asked for)
    int status = -1;     // the exit status when it ended by itself
    std::string out;     // what it printed: the number of steps it took
};

// Runs one cycle on root (devices in root/Geraete); extra holds further environment
// settings (MORVEK_ABSTURZ_..., GELMAR_ABSTURZ_...); with runningStock the export
// file is the master list.
inline Outcome RunCycle(const std::filesystem::path& root,
                        const std::vector<std::string>& extra = {}, bool runningStock = false)
{
    std::vector<std::string> env = {"GELMAR_GERAETE=" + (root / "Geraete").string()};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("GELMAR_", 0) != 0 && entry.rfind("MORVEK_ABSTURZ", 0) != 0)
            env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::filesystem::path out = root.string() + ".out";
    std::string program = std::string(MORVEK_BIN_DIR) + "/morvek-crash-cycle";
    std::string rootArg = root.string();
    std::string stockArg = "bestand";
    char* argv[] = {program.data(), rootArg.data(), runningStock ? stockArg.data() : nullptr,
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Outcome outcome;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return outcome;
    int status = 0;
    ::waitpid(pid, &status, 0);
    outcome.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = testsupport::ReadBytes(out).value_or("");
    std::filesystem::remove(out);
    return outcome;
}

} // namespace crashtest
