// The store behind TRegistry: HKEY_CURRENT_USER kept in one file,
// ${XDG_CONFIG_HOME:-$HOME/.config}/morvek-csv/HKEY_CURRENT_USER.reg (regfile.h
// gives its syntax), written as the registry editor writes its exports (UTF-16LE,
// byte order mark, CR LF), so that Windows imports it unchanged.
//
// - Reading takes no lock: the file is only ever replaced whole, by a rename.
// - Every change is one update: take the lock file beside the store (the file's
//   name + ".lock", which every process using the store respects), read the file
//   again, apply the change, write a new file and move it into place. Two
//   processes changing different values at the same time therefore lose neither.
// - The file is created readable by its owner only (0600), its folder 0700.
// - Only a regular file (or a link to one) of at most 16 MiB is read, and the open
//   never waits. A file that cannot be read or parsed, or is something else, is
//   never written: every key reads as absent, every update fails, and standard
//   error says so once per process.
// - A lock file that cannot be used (a folder in its place, no permission) fails
//   the update at once; one held by another process is waited for up to 10 s.
#pragma once

#include "platform/regstore/regfile.h"

#include <functional>
#include <memory>
#include <string>

namespace plat {

// Puts the store in another file (UTF-8 path); an empty path restores the default.
// Also re-arms the one warning about an unusable file.
void SetRegistryFileForTesting(const std::string& utf8Path);

// The file the store uses now.
std::string RegistryFilePath();

namespace regstore {

enum class ReadStatus {
    Ok,       // the hive was read (a missing file is an empty hive)
    Unusable, // the file exists but cannot be read or parsed
};

// The hive as the file holds it now (read afresh; parsed again only when the file's
// bytes changed). For Unusable the hive is empty and the warning has been given
// (once).
ReadStatus Read(std::shared_ptr<const regfile::Hive>& hive);

// Reads another file of the registry's syntax (a .reg file to import) as the store
// reads its own: only a regular file (or a link to one) of at most 16 MiB, with an
// open that never waits. Empty when the bytes were read, else why not (German).
std::string ReadRegistryFile(const std::string& utf8Path, std::string& bytes);

// Whether this user could replace the file: the file (when it exists) and its
// folder are writable, or the folder does not exist yet.
bool Writable();

// Why the file cannot be written now, naming it (German); empty when it can: it is
// unusable (and so never overwritten), or it or its folder is not writable.
std::string Problem();

// One locked, atomic update. `change` gets the hive as the file holds it under the
// lock and returns false to abandon the update (nothing is written then, and its
// error text is handed back). Returns an empty text on success, else what failed
// (German). The file is not rewritten when the change leaves its keys and values as
// they were (a file the store wrote in UTF-8 keeps that form until a real change).
std::string Update(const std::function<bool(regfile::Hive&, std::string& error)>& change);

namespace testing {
// How often the last update of this process tried to take the lock file.
int LockAttemptsOfLastUpdate();
} // namespace testing

} // namespace regstore

} // namespace plat
