/*
 * Builds a name from the process id, the clock and a per-process counter.
 */
#include "unique_name.h"

#include <atomic>
#include <chrono>

#ifdef _WIN32
#include <process.h>
#define MORVEK_PROCESS_ID _getpid
#else
#include <unistd.h>
#define MORVEK_PROCESS_ID getpid
#endif

namespace testsupport {

std::string UniqueName()
{
    // Static and atomic, so concurrent calls within one process each get a distinct counter value.
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    return std::to_string(MORVEK_PROCESS_ID()) + "-" + std::to_string(now) + "-" +
           std::to_string(counter++);
}

} // namespace testsupport
