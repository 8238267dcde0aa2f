// Runs part of a test in a forked child process whose surroundings are restricted in
// a way a process cannot undo for itself: a file size limit, so that writes past it
// fail with EFBIG as on a full disk, an address-space limit, so that allocations fail
// as when memory has run out, and file modes that bind even for root.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct Restriction {
    // Bytes a file may grow to (RLIMIT_FSIZE, with SIGXFSZ ignored); -1: no limit.
    std::int64_t fileSizeLimit = -1;
    // Folders the child must not be able to write into: their modes bind for it (as
    // root the capabilities that override file modes are dropped). When a probe file
    // can still be created in one of them, the child refuses to run the body.
    std::vector<std::string> readOnlyFolders;
    // Bytes of address space the child may take beyond what it holds when the
    // restriction is set (RLIMIT_AS), so that an allocation past it fails as when
    // memory has run out; -1: no limit. Refused under AddressSanitizer, whose
    // shadow memory needs address space of its own.
    std::int64_t memoryAllowance = -1;
    // As root, without the capability to take leases on other users' files: the
    // system then refuses them as it does for any user.
    bool withoutLeaseOverride = false;
};

struct Outcome {
    bool ran = false;               // the body ran to its end
    bool refused = false;           // the restriction could not be set up; `reason` says why
    std::string reason;             // also set when the child ended abnormally
    std::vector<std::string> lines; // what the body returned
};

// Forks, restricts the child, runs `body` there and hands back the lines it
// returned. The body must not use GoogleTest assertions; the parent checks.
Outcome Run(const Restriction& restriction, const std::function<std::vector<std::string>()>& body);

} // namespace testsupport
