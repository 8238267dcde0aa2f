// morvek-einstellungen: the Linux settings store from the command line, through the
// store's own code (its lock file and its atomic replace), as `reg import` and the
// registry editor do it on Windows; so the same .reg file serves both systems
// (Abgleich-einschalten.reg switches the merge on). The running program keeps its
// settings in its window and writes them back at "OK": end it before an import.
//   morvek-einstellungen --einlesen DATEI.reg   the keys and values of the file into
//                                              the store; every other value stays
//   morvek-einstellungen --zeigen [SCHLÜSSEL]   the store, or one key with the keys
//                                              below it, as text on standard output
//                                              (UTF-8, a hex value in one line)
// Exit status: 0 done, 1 the file or the store could not be read or written, 2 usage.
#include "platform/core/console.h"
#include "platform/regstore/filestore.h"
#include "platform/regstore/regfile.h"
#include "platform/regstore/regvalues.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using plat::regfile::Hive;

const char* const kUsage =
    "Aufruf: morvek-einstellungen --einlesen DATEI.reg\n"
    "        morvek-einstellungen --zeigen [SCHLÜSSEL]\n"
    "\n"
    "Die Einstellungen von Morvek CSV unter Linux, wie der Registrierungs-Editor sie\n"
    "unter Windows liest und schreibt:\n"
    "\n"
    "  --einlesen DATEI.reg   übernimmt die Schlüssel und Werte der Datei (ein Export des\n"
    "                         Registrierungs-Editors, \"REGEDIT4\" oder Version 5.00) in\n"
    "                         die Einstellungen; alle anderen Werte bleiben. Vorher das\n"
    "                         Programm beenden: es schreibt bei \"OK\" seine Werte zurück.\n"
    "  --zeigen [SCHLÜSSEL]   gibt die Einstellungen (oder einen Schlüssel unter\n"
    "                         HKEY_CURRENT_USER mit allem darunter) als Text aus\n"
    "  --help                 diese Hilfe\n"
    "\n"
    "Exit-Status: 0 erledigt, 1 die Datei oder die Einstellungen sind nicht lesbar oder\n"
    "nicht schreibbar (die Standardfehlerausgabe sagt warum), 2 Aufruffehler.\n";

int Usage(const std::string& problem)
{
    if (!problem.empty()) plat::WriteText(stderr, "morvek-einstellungen: " + problem + "\n\n");
    plat::WriteText(stderr, kUsage);
    return 2;
}

int Fail(const std::string& problem)
{
    plat::WriteText(stderr, "morvek-einstellungen: " + problem + "\n");
    return 1;
}

int Import(const std::string& path)
{
    // Kind and size first, as the store reads its own file: a FIFO, a device such
    // as /dev/zero or a folder is refused before anything is read.
    std::string bytes;
    const std::string problem = plat::regstore::ReadRegistryFile(path, bytes);
    if (!problem.empty()) return Fail("„" + path + "“ kann nicht gelesen werden: " + problem);
    const auto parsed = plat::regfile::Parse(bytes);
    if (!parsed.ok)
        return Fail("„" + path + "“, Zeile " + std::to_string(parsed.line) + ": " + parsed.error);

    // One update: every key of the file is created, every value set, as an import
    // on Windows does it; what the file does not name stays as it is.
    const std::string error = plat::regstore::Update([&](Hive& hive, std::string&) {
        hive.Import(parsed.hive);
        return true;
    });
    if (!error.empty()) return Fail(error);
    plat::WriteText(stdout,
                    "„" + path + "“ ist in „" + plat::RegistryFilePath() + "“ übernommen.\n");
    return 0;
}

int Show(const std::string& keyPath)
{
    std::shared_ptr<const Hive> hive;
    if (plat::regstore::Read(hive) != plat::regstore::ReadStatus::Ok)
        return Fail("„" + plat::RegistryFilePath() + "“ ist unbrauchbar");
    Hive shown = *hive;
    if (!keyPath.empty()) {
        const auto path = plat::regvalue::NormalizeKeyPath(keyPath);
        if (!path) return Usage("ungültiger Schlüssel " + keyPath);
        std::vector<plat::regfile::Key> keys;
        for (const auto& key : hive->Keys()) {
            const bool below =
                plat::regvalue::NamesEqual(key.path.substr(0, path->size()), *path) &&
                (key.path.size() == path->size() || key.path[path->size()] == '\\');
            if (below) keys.push_back(key);
        }
        shown = Hive(std::move(keys));
    }
    // Hex values in one line each, however the file wraps them (the registry editor
    // continues long ones over lines), so that equal values show alike.
    std::vector<plat::regfile::Key> keys = shown.Keys();
    for (auto& key : keys)
        for (auto& value : key.values)
            if (value.form == plat::regfile::Value::Form::Hex)
                value = plat::regfile::Value::Hex(value.name, value.type, value.bytes);
    plat::WriteText(stdout, plat::regfile::Serialize(Hive(std::move(keys))));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args = plat::CommandLineArguments(argc, argv);
    if (args.size() >= 2 && (args[1] == "--help" || args[1] == "-h")) {
        plat::WriteText(stdout, kUsage);
        return 0;
    }
    if (args.size() == 3 && args[1] == "--einlesen") return Import(args[2]);
    if ((args.size() == 2 || args.size() == 3) && args[1] == "--zeigen")
        return Show(args.size() == 3 ? args[2] : std::string());
    return Usage(args.size() < 2 ? "keine Aufgabe angegeben" : "unbekannter Aufruf");
}
