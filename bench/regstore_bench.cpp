// Benchmark of the settings store: prints its figures, asserts nothing.
//
//   build/bin/morvek-regstore-bench [--mb 20] [--ordner DIR] [--nur-parse 1]
//
// Generates settings files of about the given size in several shapes (many keys,
// many values in one key, one long text, one long binary value over continuation
// lines, and one line of garbage that does not parse) and measures for each:
//   - one parse of the file's text (plat::regfile::Parse),
//   - the window's whole load at start through TFormPosReg: the placement twice
//     and the fourteen settings, each operation with its own registry accessor.
#include "platform/regstore/regfile.h"
#include "platform/regstore/filestore.h"
#include "registry/Formposreg.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

const std::string kHead = "Windows Registry Editor Version 5.00\n\n";
const std::string kStart = "[HKEY_CURRENT_USER\\Software\\Varnholt\\Morvek_CSV\\Startwerte]\n"
                           "\"Pfad\"=\"/daten/ausgabe/\"\n\"Modus\"=dword:00000001\n\n";

std::string ManyKeys(std::size_t bytes)
{
    std::string s = kHead + kStart;
    for (std::size_t i = 0; s.size() < bytes; ++i) {
        s += "[HKEY_CURRENT_USER\\Software\\Andere\\Programm\\Schluessel" + std::to_string(i) +
             "]\n\"Name\"=\"Wert " + std::to_string(i) + "\"\n\"Zahl\"=dword:0000002a\n\n";
    }
    return s;
}

std::string ManyValues(std::size_t bytes)
{
    std::string s = kHead + "[HKEY_CURRENT_USER\\Software\\Andere\\Liste]\n";
    for (std::size_t i = 0; s.size() < bytes; ++i)
        s += "\"Eintrag" + std::to_string(i) + "\"=\"C:\\\\Daten\\\\Datei" + std::to_string(i) +
             ".txt\"\n";
    return s + "\n" + kStart;
}

std::string LongText(std::size_t bytes)
{
    std::string s = kHead + "[HKEY_CURRENT_USER\\Software\\Andere]\n\"Lang\"=\"";
    s.append(bytes, 'x');
    return s + "\"\n\n" + kStart;
}

std::string LongBinary(std::size_t bytes)
{
    // As a registry export writes it: about 25 bytes a line, each line but the last
    // ending in ",\".
    std::string s = kHead + "[HKEY_CURRENT_USER\\Software\\Andere]\n\"Bild\"=hex:00";
    std::size_t onLine = 1;
    while (s.size() < bytes) {
        if (onLine == 25) {
            s += ",\\\n  00";
            onLine = 1;
        } else {
            s += ",7f";
            ++onLine;
        }
    }
    return s + "\n\n" + kStart;
}

std::string GarbageLine(std::size_t bytes)
{
    std::string s = kHead + kStart + "\"Kaputt\"=";
    s.append(bytes, 'q');
    return s + "\n";
}

void LoadAtStart()
{
    // What the window's construction reads: placement, fourteen settings, placement.
    struct Placement : IFormPlacement {
        String Name() const override { return u"Form15"; }
        int Top() const override { return 0; }
        int Left() const override { return 0; }
        int Width() const override { return 0; }
        int Height() const override { return 0; }
        TWindowState WindowState() const override { return TWindowState::wsNormal; }
        void SetTop(int) override {}
        void SetLeft(int) override {}
        void SetWidth(int) override {}
        void SetHeight(int) override {}
        void SetWindowState(TWindowState) override {}
    } form;
    const String forms = u"Software\\Varnholt\\Morvek_CSV\\Forms";
    const String start = u"Software\\Varnholt\\Morvek_CSV\\Startwerte";
    TFormPosReg* reg = GetFormPosReg();
    reg->LoadFormPos(forms, form);
    String text;
    for (const char16_t* name : {u"InstallDir", u"Verzeichnis", u"Morvek_Datei", u"CSV_Datei",
                                 u"Pfad", u"Sicherungspfad", u"Export_Datei", u"Trennzeichen"})
        reg->LoadString(start, name, text);
    bool on = false;
    for (const char16_t* name : {u"Anfuehrzeichen", u"Nur_Geraet", u"Lockup"})
        reg->LoadBool(start, name, on);
    std::int32_t mode = 0;
    reg->LoadInteger(start, u"Modus", mode);
    reg->LoadString(start, u"LockupDatei", text);
    reg->LoadString(start, u"Lockup_Geraet", text);
    reg->LoadFormPos(forms, form);
}

} // namespace

int main(int argc, char** argv)
{
    double mb = 20;
    bool parseOnly = false;
    fs::path folder = fs::temp_directory_path();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--mb")
            mb = std::atof(argv[i + 1]);
        else if (option == "--ordner")
            folder = argv[i + 1];
        else if (option == "--nur-parse")
            parseOnly = std::string(argv[i + 1]) == "1";
    }
    const auto bytes = static_cast<std::size_t>(mb * 1024 * 1024);
    const fs::path store =
        folder / ("morvek-regstore-bench-" + std::to_string(::getpid())) / "HKEY_CURRENT_USER.reg";
    fs::create_directories(store.parent_path());
    plat::SetRegistryFileForTesting(store.string());

    struct Shape {
        const char* name;
        std::string (*make)(std::size_t);
    };
    const Shape shapes[] = {{"many keys", ManyKeys},
                            {"many values in one key", ManyValues},
                            {"one long text", LongText},
                            {"one long binary value", LongBinary},
                            {"garbage line (does not parse)", GarbageLine}};
    std::printf("Settings files of about %.1f MB\n\n", mb);
    std::printf("%-32s %10s %12s %16s\n", "shape", "MB", "parse (s)", "load at start (s)");
    for (const Shape& shape : shapes) {
        const std::string text = shape.make(bytes);
        auto t = Clock::now();
        const auto parsed = plat::regfile::Parse(text);
        const double parse = Seconds(t);
        if (parseOnly) {
            std::printf("%-32s %10.1f %12.3f%s\n", shape.name, text.size() / 1048576.0, parse,
                        parsed.ok ? "" : "  (unusable)");
            continue;
        }
        std::ofstream(store, std::ios::binary | std::ios::trunc) << text;
        plat::SetRegistryFileForTesting(store.string()); // one warning per shape at most
        t = Clock::now();
        LoadAtStart();
        const double load = Seconds(t);
        std::printf("%-32s %10.1f %12.3f %16.3f%s\n", shape.name, text.size() / 1048576.0, parse,
                    load, parsed.ok ? "" : "  (unusable)");
    }
    plat::SetRegistryFileForTesting("");
    fs::remove_all(store.parent_path());
    return 0;
}
