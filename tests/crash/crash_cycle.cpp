// morvek-crash-cycle ROOT [bestand]: one cycle of the program's work - the device
// transfer, then the merge run, as the main window runs them - on the folder ROOT,
// with a crash on request.
//
// ROOT holds Geraete/ (the simulated devices, each with \Daten\~Inventur.txt),
// Sicherung/, Ausgabe/, master.csv and export.csv; the merge adds ("Addieren"). With
// "bestand" the export file is master.csv itself: the running stock.
// With MORVEK_ABSTURZ_BEI_SCHRITT=<k> the process ends at once (SIGKILL) right
// before its k-th step that changes a file or asks a device to hand over or remove
// its record file; with MORVEK_ABSTURZ_VOR_ABGLEICH set, once the transfer is done
// and before the merge run begins. With MORVEK_NUR_GERAET set it runs as in
// "Nur Gerät auslesen": numbered working copies and no merge run.
// With MORVEK_FEHLER_BEI_SCHRITT=<k> its k-th step fails instead, with the error
// MORVEK_FEHLER names: "voll" (disk full), "verweigert" (access denied), "ea" (I/O
// error) or "kurz" (a write hands half its bytes over, then the disk is full); a
// device's hand-over or removal then reports failure. MORVEK_MELDUNGEN=<file> adds
// every message the cycle gives to that file.
// It prints the number of steps it took, and on a second line the step that failed.
#include "device/GelmarLibrary.h"
#include "device/Transfer.h"
#include "merge/MergeRun.h"
#include "platform/core/codepage.h"
#include "platform/core/files.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::atomic<long> steps{0};
long crashAt = 0;
long failAt = 0;
plat::testing::StepError failWith = plat::testing::StepError::None;
std::string failedStep;

// Whether the step is the one to fail; the file layer's steps fail with the error.
bool Step(const char* step, const AnsiString&)
{
    const long k = ++steps;
    if (k == crashAt) ::raise(SIGKILL);
    if (k != failAt) return false;
    failedStep = step;
    plat::testing::FailStep(failWith);
    return true;
}

void FileStep(const char* step, const AnsiString& path)
{
    Step(step, path);
}

plat::testing::StepError ErrorNamed(const std::string& name)
{
    using plat::testing::StepError;
    if (name == "voll") return StepError::DiskFull;
    if (name == "verweigert") return StepError::AccessDenied;
    if (name == "ea") return StepError::IoError;
    if (name == "kurz") return StepError::ShortWrite;
    return StepError::None;
}

// The library as the cycle sees it, with its hand-over and removal counted as steps.
class CountingGelmar final : public IGelmar {
public:
    explicit CountingGelmar(IGelmar& inner) : inner_(inner) {}
    std::int32_t CountDevices() override { return inner_.CountDevices(); }
    std::int32_t DescriptionLength() override { return inner_.DescriptionLength(); }
    std::int32_t Describe(std::int32_t index, char* buffer, std::int32_t* length) override
    {
        return inner_.Describe(index, buffer, length);
    }
    std::int32_t Open(std::int32_t kind, std::int32_t number) override
    {
        return inner_.Open(kind, number);
    }
    std::int32_t Fetch(std::int32_t handle, const char* devicePath, const char* pcPath) override
    {
        if (Step("fetch", pcPath)) return 0;
        return inner_.Fetch(handle, devicePath, pcPath);
    }
    std::int32_t Remove(std::int32_t handle, const char* devicePath) override
    {
        if (Step("remove", devicePath)) return 0;
        return inner_.Remove(handle, devicePath);
    }
    std::int32_t Send(std::int32_t handle, const char* pcPath, const char* devicePath) override
    {
        return inner_.Send(handle, pcPath, devicePath);
    }
    std::int32_t Close(std::int32_t handle) override { return inner_.Close(handle); }

private:
    IGelmar& inner_;
};

class Host final : public ITransferHost, public IMergeHost {
public:
    void Message(const String& text) override
    {
        std::fprintf(stderr, "%s\n", ToUtf8(text).c_str());
        if (const char* file = std::getenv("MORVEK_MELDUNGEN")) {
            if (std::FILE* out = std::fopen(file, "a")) {
                std::fprintf(out, "%s\n", ToUtf8(text).c_str());
                std::fclose(out);
            }
        }
    }
    void CloseMainWindow() override { std::fputs("(Hauptfenster geschlossen)\n", stderr); }
};

} // namespace

int main(int argc, char** argv)
{
    const bool runningStock = argc == 3 && std::string(argv[2]) == "bestand";
    if (argc != 2 && !runningStock) {
        std::fputs("Aufruf: morvek-crash-cycle ORDNER [bestand]\n", stderr);
        return 2;
    }
    const std::string exportFile = runningStock ? "master.csv" : "export.csv";
    const std::string root = std::filesystem::absolute(argv[1]).string() + "/";
    if (const char* at = std::getenv("MORVEK_ABSTURZ_BEI_SCHRITT")) crashAt = std::atol(at);
    if (const char* at = std::getenv("MORVEK_FEHLER_BEI_SCHRITT")) failAt = std::atol(at);
    if (const char* error = std::getenv("MORVEK_FEHLER")) failWith = ErrorNamed(error);
    if (failAt > 0 && failWith == plat::testing::StepError::None) {
        std::fputs("MORVEK_FEHLER: voll, verweigert, ea oder kurz\n", stderr);
        return 2;
    }
    plat::testing::SetStepHook(FileStep);

    std::string error;
    auto library = LoadGelmarLibrary(std::filesystem::path(argv[0]).parent_path().string(), error);
    if (!library) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    CountingGelmar gelmar(*library);
    Host host;

    TransferSettings transfer;
    transfer.Source_Datei = u"\\Daten\\~Inventur.txt";
    transfer.Sicherungspfad = FromUtf8(root + "Sicherung/");
    transfer.Ausgabepfad = FromUtf8(root + "Ausgabe/");
    transfer.CSV_Datei = FromUtf8(root + "master.csv");
    transfer.Export_Datei = FromUtf8(root + exportFile);
    const bool deviceOnly = std::getenv("MORVEK_NUR_GERAET") != nullptr;
    transfer.Nur_Geraet = deviceOnly;
    TransferBuffers buffers;
    TransferMemory memory;
    RunTransfer(transfer, gelmar, buffers, memory, host);
    // Between the transfer and the merge.
    if (std::getenv("MORVEK_ABSTURZ_VOR_ABGLEICH")) ::raise(SIGKILL);
    if (deviceOnly) {
        std::printf("%ld\n%s\n", steps.load(), failedStep.c_str());
        return 0;
    }

    MergeSettings merge;
    merge.Trennzeichen = u";";
    merge.Modus = 1;
    merge.CSV_Datei = FromUtf8(root + "master.csv");
    merge.Ausgabepfad = transfer.Ausgabepfad;
    merge.Sicherungspfad = transfer.Sicherungspfad;
    merge.Export_Datei = FromUtf8(root + exportFile);
    TStringList keys, quantities;
    MergeMemory mergeMemory;
    RunMerge(merge, keys, quantities, mergeMemory, host);

    std::printf("%ld\n%s\n", steps.load(), failedStep.c_str());
    return 0;
}
