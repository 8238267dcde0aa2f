// Benchmark of the merge run: prints its figures, asserts nothing.
//
//   build/bin/morvek-merge-bench [--ordner DIR] [--n N] [--m M] [--runden R]
//
// Generates a master CSV of N lines (article numbers of 7 to 13 digits, ";",
// quantity, two text fields, CR LF) and a record file of M records in random order
// with 5 % missing keys, then measures, in the same folder:
//   - a plain copy of the master file (64 KiB reads and writes, synced at close,
//     the same file layer the merge uses),
//   - one merge run "Addieren" in a child process that times the run itself
//     (wall time; peak memory is the child's maximum resident set), and the same
//     run by morvek-abgleich from its start to its end, in rounds that take turns,
//   - the pass-by-pass reference merge on two smaller sizes, for its growth,
//   - an in-process merge of K record keys crafted to collide in a key table with a
//     fixed hash (--schluessel K, 320000 unless given) next to K random keys of the
//     same length; the master list holds the same keys, in another order,
//   - a merge run of a large record file (--satzdatei MB, 100 unless given) of short
//     records of 2,000 articles of the master list, in a child process: its peak
//     memory against the size of the file.
#include "../tests/merge/CraftedKeys.h"
#include "../tests/merge/ReferenceMerge.h"
#include "merge/MasterMerge.h"
#include "merge/MergeRun.h"
#include "platform/core/codepage.h"
#include "platform/core/files.h"
#include "platform/core/sysutils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Data {
    std::vector<std::string> keys; // in master order
};

// Writes the master CSV and the record file; gives the record keys and quantities.
void Generate(const fs::path& master, const fs::path& record, std::size_t n, std::size_t m,
              std::mt19937_64& rng, std::vector<std::string>* recordKeys = nullptr,
              std::vector<std::string>* recordQuantities = nullptr)
{
    std::unordered_set<std::string> seen;
    seen.reserve(n * 2);
    std::vector<std::string> keys;
    keys.reserve(n);
    std::uniform_int_distribution<int> digits(7, 13), digit(0, 9), qty(0, 999);
    std::string text;
    std::ofstream out(master, std::ios::binary);
    while (keys.size() < n) {
        std::string key(static_cast<std::size_t>(digits(rng)), '0');
        key[0] = static_cast<char>('1' + digit(rng) % 9);
        for (std::size_t i = 1; i < key.size(); ++i)
            key[i] = static_cast<char>('0' + digit(rng));
        if (!seen.insert(key).second) continue;
        text = key + ";" + std::to_string(qty(rng)) + ";Artikel " + std::to_string(keys.size()) +
               ";Lager " + std::to_string(qty(rng) % 40) + "\r\n";
        out << text;
        keys.push_back(std::move(key));
    }
    out.close();

    std::ofstream rec(record, std::ios::binary);
    std::uniform_int_distribution<std::size_t> pick(0, n - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    for (std::size_t i = 0; i < m; ++i) {
        std::string key;
        if (percent(rng) < 5) {
            do {
                key = "9" + std::to_string(rng() % 100000000000ULL); // not in the master
            } while (seen.count(key));
        } else {
            key = keys[pick(rng)];
        }
        const std::string q = std::to_string(1 + qty(rng) % 50);
        rec << key << ";" << q << "\r\n";
        if (recordKeys) {
            recordKeys->push_back(key);
            recordQuantities->push_back(q);
        }
    }
}

// A plain copy, as a copy program that syncs its target does it: 64 KiB reads and
// writes, then fsync. It uses the system calls straight, not the program's file
// layer, so nothing the layer does to speed up its own writes helps the copy.
double PlainCopy(const fs::path& from, const fs::path& to)
{
    const auto start = Clock::now();
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char> buffer(1 << 16);
    for (ssize_t got; (got = read(in, buffer.data(), buffer.size())) > 0;) {
        for (ssize_t done = 0; done < got;) {
            const ssize_t n =
                write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (n <= 0) break;
            done += n;
        }
    }
    fsync(out);
    close(out);
    close(in);
    return Seconds(start);
}

struct ProcessRun {
    int status = -1;
    double seconds = 0;
    long peakKiB = 0;
};

ProcessRun RunTool(const std::string& tool, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(tool.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ProcessRun run;
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return run;
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.seconds = Seconds(start);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKiB = usage.ru_maxrss;
    return run;
}

class SilentHost : public IMergeHost {
public:
    void Message(const String& text) override
    {
        std::fprintf(stderr, "%s\n", ToUtf8(text).c_str());
    }
    void CloseMainWindow() override {}
};

// One merge run (what the cycle's merge does) in a child process of its own: the
// child times the run itself, so its start-up is not counted, and its peak memory
// comes from the system. The child is forked from this small process.
ProcessRun RunMergeInChild(const fs::path& dir)
{
    int fds[2];
    ProcessRun run;
    if (pipe(fds) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        FormatSettings().DecimalSeparator = u',';
        MergeSettings settings;
        settings.Trennzeichen = u";";
        settings.Modus = 1;
        settings.CSV_Datei = FromUtf8((dir / "master.csv").string());
        settings.Ausgabepfad = FromUtf8((dir / "out").string() + "/");
        settings.Sicherungspfad = FromUtf8((dir / "bak").string() + "/");
        settings.Export_Datei = FromUtf8((dir / "export.csv").string());
        TStringList keys, quantities;
        MergeMemory memory;
        SilentHost host;
        const auto start = Clock::now();
        RunMerge(settings, keys, quantities, memory, host);
        const double seconds = Seconds(start);
        const bool written = write(fds[1], &seconds, sizeof seconds) == sizeof seconds;
        _exit(written && fs::exists(dir / "export.csv") ? 0 : 1);
    }
    close(fds[1]);
    int status = 0;
    struct rusage usage {};
    if (read(fds[0], &run.seconds, sizeof run.seconds) != sizeof run.seconds) run.seconds = 0;
    close(fds[0]);
    wait4(pid, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKiB = usage.ru_maxrss;
    return run;
}

// One in-process merge of the given records into the master list dir/<name>-master.csv,
// writing into dir/<name>/, through the reference or the indexed merge, mode 1.
double TimeRun(bool reference, const fs::path& dir, const std::string& name,
               const std::vector<std::string>& keys, const std::vector<std::string>& quantities)
{
    MergeSettings settings;
    settings.Trennzeichen = u";";
    settings.Modus = 1;
    settings.CSV_Datei = FromUtf8((dir / (name + "-master.csv")).string());
    settings.Ausgabepfad = FromUtf8((dir / name).string() + "/");
    TStringList k, q;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        k.Add(FromAnsi(keys[i]));
        q.Add(FromAnsi(quantities[i]));
    }
    SilentHost host;
    const merge::MergePaths paths = merge::MakeMergePaths(merge::ToAnsiPaths(settings));
    const auto start = Clock::now();
    if (reference)
        ReferenceMerge(';', paths, merge::ModeOf(settings), k, q, host);
    else
        Stammliste_Abgleichen(';', paths, merge::ModeOf(settings), k, q, host);
    return Seconds(start);
}

// One merge of the given sizes through the reference or the indexed merge, in-process.
double TimeMerge(bool reference, const fs::path& dir, std::size_t n, std::size_t m, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::vector<std::string> keys, quantities;
    fs::create_directories(dir / "ref");
    Generate(dir / "ref-master.csv", dir / "ref" / "records.txt", n, m, rng, &keys, &quantities);
    return TimeRun(reference, dir, "ref", keys, quantities);
}

// One in-process merge of the given record keys (quantity 1 each) into a master list
// of the same keys in reverse order, mode 1.
double TimeKeySet(const fs::path& dir, const std::vector<std::string>& keys)
{
    fs::create_directories(dir / "keys");
    {
        std::ofstream master(dir / "keys-master.csv", std::ios::binary);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            master << *it << ";1\r\n";
    }
    return TimeRun(false, dir, "keys", keys, std::vector<std::string>(keys.size(), "1"));
}

// A record file of about `bytes` bytes: records "<key>;<1..99>" CR LF of keys taken
// at random from the first 2,000 lines of the master list.
void WriteLargeRecordFile(const fs::path& master, const fs::path& record, std::size_t bytes)
{
    std::vector<std::string> keys;
    std::ifstream in(master, std::ios::binary);
    for (std::string line; keys.size() < 2000 && std::getline(in, line);)
        keys.push_back(line.substr(0, line.find(';')));
    std::mt19937_64 rng(7);
    std::string text;
    while (text.size() < bytes)
        text += keys[rng() % keys.size()] + ";" + std::to_string(1 + rng() % 99) + "\r\n";
    std::ofstream(record, std::ios::binary) << text;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t n = 1000000, m = 10000, crafted = 320000, recordMB = 100;
    int rounds = 7;
    fs::path base = fs::temp_directory_path();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--ordner")
            base = argv[i + 1];
        else if (a == "--n")
            n = std::stoul(argv[i + 1]);
        else if (a == "--m")
            m = std::stoul(argv[i + 1]);
        else if (a == "--schluessel")
            crafted = std::stoul(argv[i + 1]);
        else if (a == "--satzdatei")
            recordMB = std::stoul(argv[i + 1]);
        else if (a == "--runden")
            rounds = std::max(1, std::stoi(argv[i + 1]));
    }
    std::string pattern = (base / "morvek-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const fs::path dir = pattern;
    fs::create_directories(dir / "out");
    fs::create_directories(dir / "bak");
    const std::string tool =
        (fs::canonical("/proc/self/exe").parent_path() / "morvek-abgleich").string();

    // Generated in a child process, so that this process stays small: the merge run
    // is spawned from it, and a spawned child starts out sharing its memory.
    if (const pid_t pid = fork(); pid == 0) {
        std::mt19937_64 rng(42);
        Generate(dir / "master.csv", dir / "records.txt", n, m, rng);
        _exit(0);
    } else {
        waitpid(pid, nullptr, 0);
    }
    const auto size = fs::file_size(dir / "master.csv");
    std::printf("Folder %s\n", dir.c_str());
    std::printf("Master list: %zu lines, %.1f MB; records: %zu in random order, 5 %% missing\n\n",
                n, static_cast<double>(size) / 1e6, m);

    // The machine's disk and neighbours make single timings vary widely: the copy
    // and the merge run take turns, and the medians are compared.
    std::vector<double> copies, merges, tools;
    long peakKiB = 0;
    int status = 0;
    auto prepare = [&] {
        fs::remove(dir / "export.csv");
        fs::remove(dir / "bak" / "bench.txt");
        fs::copy_file(dir / "records.txt", dir / "out" / "~bench.txt",
                      fs::copy_options::overwrite_existing);
    };
    for (int round = 0; round < rounds; ++round) {
        fs::remove(dir / "copy.csv");
        copies.push_back(PlainCopy(dir / "master.csv", dir / "copy.csv"));
        prepare();
        const ProcessRun merge = RunMergeInChild(dir);
        merges.push_back(merge.seconds);
        peakKiB = std::max(peakKiB, merge.peakKiB);
        if (merge.status != 0) status = merge.status;
        prepare();
        const ProcessRun tool_run =
            RunTool(tool, {"--csv-datei", (dir / "master.csv").string(), "--ausgabepfad",
                           (dir / "out").string() + "/", "--sicherungspfad",
                           (dir / "bak").string() + "/", "--export-datei",
                           (dir / "export.csv").string(), "--modus", "1", "--dezimaltrenner", ","});
        tools.push_back(tool_run.seconds);
        if (tool_run.status != 0) status = tool_run.status;
    }
    const double copy = Median(copies), mergeTime = Median(merges), toolTime = Median(tools);
    auto range = [](const std::vector<double>& v) {
        return std::pair{*std::min_element(v.begin(), v.end()),
                         *std::max_element(v.begin(), v.end())};
    };
    std::printf("%d rounds, each a plain copy, a merge run and a run of morvek-abgleich;\n"
                "medians (fastest, slowest):\n",
                rounds);
    std::printf("Plain copy of the master file:        %8.3f s (%.3f, %.3f)\n", copy,
                range(copies).first, range(copies).second);
    std::printf("Merge run \"Addieren\":                 %8.3f s (%.3f, %.3f) = %.2f x the copy\n",
                mergeTime, range(merges).first, range(merges).second, mergeTime / copy);
    std::printf("morvek-abgleich, start to end:        %8.3f s (%.3f, %.3f) = %.2f x the copy\n",
                toolTime, range(tools).first, range(tools).second, toolTime / copy);
    std::printf("Peak memory of the merge run:         %8.1f MB%s\n\n",
                static_cast<double>(peakKiB) / 1024.0, status == 0 ? "" : "  (a run failed)");

    std::printf("Pass-by-pass reference against the indexed merge (in-process, mode 1):\n");
    double previous = 0;
    for (const auto& [rn, rm] : {std::pair<std::size_t, std::size_t>{50000, 500}, {100000, 1000}}) {
        const double ref = TimeMerge(true, dir, rn, rm, 7);
        const double idx = TimeMerge(false, dir, rn, rm, 7);
        std::printf("  N = %7zu, M = %5zu: reference %8.3f s, indexed %6.3f s", rn, rm, ref, idx);
        if (previous > 0)
            std::printf("  (reference grew %.1f x for 2 x N and 2 x M)", ref / previous);
        std::printf("\n");
        previous = ref;
    }

    std::printf("\nRecord keys crafted to collide in a key table with a fixed hash, against\n"
                "random keys of the same length (in-process, mode 1, every key found):\n");
    const std::vector<std::string> craftedKeys = crafted::CollidingKeys(crafted);
    std::vector<std::string> randomKeys;
    std::mt19937_64 keyRng(5);
    std::unordered_set<std::string> seenKeys;
    while (randomKeys.size() < crafted) {
        std::string key = std::to_string(10000000 + keyRng() % 90000000);
        if (seenKeys.insert(key).second) randomKeys.push_back(std::move(key));
    }
    const double craftedTime = TimeKeySet(dir, craftedKeys);
    const double randomTime = TimeKeySet(dir, randomKeys);
    std::printf("  K = %7zu: crafted keys %7.3f s, random keys %7.3f s\n", crafted, craftedTime,
                randomTime);

    std::printf("\nA large record file (a child process, mode 1, the master list above):\n");
    if (const pid_t pid = fork(); pid == 0) {
        WriteLargeRecordFile(dir / "master.csv", dir / "out" / "~bench.txt", recordMB << 20);
        _exit(0);
    } else {
        waitpid(pid, nullptr, 0);
    }
    fs::remove(dir / "export.csv");
    fs::remove(dir / "bak" / "bench.txt");
    const auto recordBytes = static_cast<double>(fs::file_size(dir / "out" / "~bench.txt"));
    const ProcessRun large = RunMergeInChild(dir);
    if (large.status != 0) status = large.status;
    std::printf("  %.1f MB of records: %.1f s, peak memory %.1f MB = %.2f x the file%s\n",
                recordBytes / 1e6, large.seconds, static_cast<double>(large.peakKiB) / 1024.0,
                static_cast<double>(large.peakKiB) * 1024.0 / recordBytes,
                large.status == 0 ? "" : "  (the run failed)");

    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return status == 0 ? 0 : 1;
}
