/*
 * Implements the merge-test helpers: a host that keeps each message as UTF-8, a scratch folder
 * created with "out" and "bak" subfolders, and default settings that point a run into that folder.
 */
#include "merge_support.h"

#include "file_bytes.h"
#include "platform/core/codepage.h"

#include <stdexcept>

namespace mergetest {

void RecordingHost::Message(const String& text)
{
    messages.push_back(ToUtf8(text));
}

Scratch::Scratch() : folder_("morvek-merge"), root_(folder_.path())
{
    // Settings() names these two folders as the output and backup paths, so both must exist before
    // any run.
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

fs::path DataDir()
{
    return testsupport::FixturePath("merge");
}

} // namespace mergetest
