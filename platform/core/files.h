// File services with the semantics the program expects of its desktop platform.
//
// Paths are 8-bit text in the ANSI code page (see codepage.h); on Linux they name
// native paths, converted to UTF-8 for the file system.
#pragma once

#include "platform/core/types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace plat {

// True only for an existing file (not a folder); links are followed.
bool FileExists(const AnsiString& path);
// True only for an existing folder; links are followed.
bool DirectoryExists(const AnsiString& path);
// True when anything stands under the name: a file, a folder, a link (also one
// that leads nowhere) or another kind of entry.
bool NameTaken(const AnsiString& path);
// Whether another program may still be writing the file, so that what it holds is
// not yet complete. Linux: some process has it open for writing (the system then
// refuses a read lease on it); where the system cannot tell (a file of another
// user, a file system without leases), a file changed within the last two seconds
// counts as being written. Windows: false, since a file that another program holds
// open for writing cannot be opened without sharing anyway.
bool WrittenByOther(const AnsiString& path);
// Whether two files hold the same bytes; false when either cannot be read.
bool SameContent(const AnsiString& a, const AnsiString& b);
// Whether the name leads to something that is no file on a disk and cannot become
// one: a device. Windows: a reserved name (NUL, CON, COM1, LPT1, ... in any
// folder, with any extension where the system takes it so), which GetFullPathNameW
// resolves into the device space (\\.\COM1). Linux: a device, FIFO or socket
// under the name (links followed).
bool IsDeviceName(const AnsiString& path);
// Deletes a file. Fails for a folder, a missing file, or a file that another
// opener holds without sharing.
bool DeleteFile(const AnsiString& path);
// Whether a move is on the disk when it returns: Durable syncs the folders whose
// entries it changed (Windows: MOVEFILE_WRITE_THROUGH); Lazy leaves that to the
// system, for a move that a power cut may undo because the program redoes or
// finishes it at its next start.
enum class MoveSync { Durable, Lazy };
// Moves a file to a new name, across folders and file systems. Never replaces:
// fails when the target exists. Fails while another opener holds the source.
// Across file systems the file is copied beside the target, renamed onto it, and the
// source then deleted: a crash in between leaves the whole file under both names,
// never a part of it under the target.
bool MoveFile(const AnsiString& from, const AnsiString& to, MoveSync sync = MoveSync::Durable);
// Moves a file onto a name, replacing a file of that name in one step: readers and
// a crash at any moment see either the old file or the whole new one under the name,
// never none; the replacement is on the disk when this returns (the target's folder
// synced, Windows: written through). The file under the name keeps the mode of the
// file it replaces.
// Fails when the target is a folder, when another opener holds the
// source or the target, and when either name is empty.
bool ReplaceFile(const AnsiString& from, const AnsiString& to);
// Makes an existing file durable as it stands: its bytes and its name in its folder
// are on the disk when this returns true (a power cut after it keeps the file). For
// a file another program wrote; the services here make their own files durable:
// a written file is synced when it is closed, and MoveFile (unless Lazy),
// ReplaceFile and CopyFile sync the folders whose entries they change (Windows:
// MOVEFILE_WRITE_THROUGH).
// False when the file cannot be opened or the disk reports an error.
bool MakeDurable(const AnsiString& path);
// Copies a file. With failIfExists the copy fails when the target exists; otherwise
// an existing target is replaced (atomically: readers see the old or the new file).
bool CopyFile(const AnsiString& from, const AnsiString& to, bool failIfExists);
// Whether two names lead to the same file or folder. When both exist: the same file
// on the disk, links followed. Otherwise: the same name (case as the file system
// counts it) in the same folder by this rule, after "." parts and doubled separators
// are dropped and a relative name is taken from the working folder.
bool SameFile(const AnsiString& a, const AnsiString& b);
// Whether two names are one name of one folder, so that replacing the file under one
// replaces it under the other: the same folder (by SameFile) and the same last part
// (case as the file system counts it). Two links to one file, or a file and a link
// to it, are the same file by SameFile, but not the same name.
bool SameName(const AnsiString& a, const AnsiString& b);
// Whether a file under `path`, existing or not, is one that FindFirstMatch(pattern)
// looks at and matches: it lies in the pattern's folder (by SameFile) and its name
// matches the name pattern.
bool MatchedBySearch(const AnsiString& pattern, const AnsiString& path);
// Wildcard search: pattern is a folder prefix followed by a name pattern with '*'
// and '?' (the folder prefix ends at the last '/'; without one the working folder
// is searched). Case counts as the file system counts it. Gives the bare name of
// the first matching file in name order; folders do not match.
bool FindFirstMatch(const AnsiString& pattern, AnsiString& bareName);
// The bare names of every file FindFirstMatch(pattern) would look at and match, in
// name order; false when there is none.
bool FindMatches(const AnsiString& pattern, std::vector<AnsiString>& bareNames);
// Deletes what a copy onto a name matching targetPattern (a folder prefix and a
// name pattern, as for FindFirstMatch) leaves beside its target when the process
// ends in the middle of it: the scratch file CopyFile, ReplaceFile and MoveFile
// write before they rename it into place. A scratch file another opener holds (a
// copy going on) stays.
void DeleteCopyLeftovers(const AnsiString& targetPattern);

namespace testing {
enum class StepError;
} // namespace testing

// A file opened without sharing: while one TFile holds a file open, every other
// open of it fails as a sharing violation (in this and in other processes).
class TFile {
public:
    enum class Mode {
        Read,     // open an existing file for reading
        Create,   // create, or empty an existing file, for reading and writing
        CreateNew // remove what is under the name (a file or a link, never a folder), then
                  // create the file exclusively, never through a link, for reading and writing
    };

    TFile() = default;
    ~TFile();
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    // CreateNew fails when the name is a folder, when another opener holds what is
    // under it, or when the name is taken again between the removal and the creation.
    bool Open(const AnsiString& path, Mode mode);
    // After an Open that failed: whether another opener holding the file made it fail
    // (a sharing violation; on Linux its flock), which says nothing about the file.
    bool HeldByOther() const { return heldByOther_; }
    bool IsOpen() const;
    // Size in bytes, -1 on error.
    std::int64_t Size();
    bool Seek(std::int64_t offset);
    // Bytes read (fewer than asked only at the end of the file), 0 at the end, -1 on error.
    std::int64_t Read(void* buffer, std::size_t count);
    // Reads at an offset, leaving the read position alone; as Read otherwise. Several
    // threads may read one file this way at once.
    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) const;
    // True when every byte was written.
    bool Write(const void* buffer, std::size_t count);
    // One piece of a gathered write.
    struct Piece {
        const void* data;
        std::size_t size;
    };
    // Writes the pieces one after the other, as one Write of them joined would, but
    // without joining them first. True when every byte was written.
    bool WritePieces(const Piece* pieces, std::size_t count);
    // True when the file was closed cleanly (all data handed to the system).
    bool Close();
    const AnsiString& Path() const { return path_; }
    // A file written for scratch use (nothing is moved into place from it) need not
    // wait for the disk when it is closed; every other written file does.
    void SetSyncOnClose(bool sync) { syncOnClose_ = sync; }

private:
    void StartWriteBack();
    // A write whose step a test failed: a short write's half is written, then false.
    bool FailedWrite(testing::StepError error, const void* buffer, std::size_t count);

    std::intptr_t handle_ = -1; // the system's open file (platform/core/filehandle_p.h)
    AnsiString path_;
    std::int64_t position_ = 0;
    bool written_ = false;
    bool syncOnClose_ = true;
    bool heldByOther_ = false;
    std::int64_t handedToDisk_ = 0; // bytes before this have been handed to the disk
    std::int64_t readFault_ = -1;   // test fault injection: offset where reads fail
    std::int64_t writeFault_ = -1;  // offset where writes fail
};

namespace testing {
// Fault injection for tests: the next opened file whose path ends with pathSuffix
// fails its reads (or writes) once offset bytes have gone through it.
enum class Fault { Read, Write };
void InjectFault(Fault fault, const AnsiString& pathSuffix, std::int64_t offset);
void ClearFaults();

// Called before every step that changes the file system: creating or emptying a
// file (a new creation, with the removal of what stood under the name, is one
// "create" step), each write, each close of a written file, delete, move, replace, the
// steps of a copy, and the sync of MakeDurable. Crash tests end the process there.
// Null removes the hook.
using StepHook = void (*)(const char* step, const AnsiString& path);
void SetStepHook(StepHook hook);
// What a failing disk does to a step, for tests of the program's answer to it.
enum class StepError {
    None,
    DiskFull,     // ENOSPC, ERROR_DISK_FULL
    AccessDenied, // EACCES, ERROR_ACCESS_DENIED
    IoError,      // EIO, ERROR_IO_DEVICE
    ShortWrite    // a write hands half its bytes to the file, then fails as DiskFull;
                  // any other step fails as DiskFull
};
// Called from inside the step hook: the step it was called for is not done and fails
// with the error (the system's last error says which), as the system would report it.
// The other steps of the same call go on as they would after such a failure.
void FailStep(StepError error);
} // namespace testing

} // namespace plat
