// Communication.dll stand-in: a small table of open connections.
#include "communication.h"

#include <map>
#include <mutex>
#include <string>

namespace {

// Function-local statics are built on first use, so a call made during other static initialisation
// still finds the mutex and the table ready.
std::mutex& TableMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::int32_t, std::string>& Table()
{
    static std::map<std::int32_t, std::string> table;
    return table;
}

// Read and changed only under the table mutex, inside Communication_Connect.
std::int32_t nextHandle = 0x4D00;

} // namespace

std::int32_t Communication_Connect(const char* deviceFolderUtf8)
{
    if (deviceFolderUtf8 == nullptr) return 0;
    // Any exception, from the lock or from the map's allocation, is swallowed and gives 0, the
    // same answer as a full table.
    try {
        std::lock_guard lock(TableMutex());
        auto& table = Table();
        // Steps to the next candidate, wrapping back to 0x4D00 once 0x7FFFFFF0 is reached, and
        // takes the first free one. Handles are therefore never 0, and after 0x10000 taken
        // candidates in a row the function gives up.
        for (int tries = 0; tries < 0x10000; ++tries) {
            nextHandle = nextHandle >= 0x7FFFFFF0 ? 0x4D00 : nextHandle + 1;
            if (table.find(nextHandle) == table.end()) {
                table.emplace(nextHandle, deviceFolderUtf8);
                return nextHandle;
            }
        }
    } catch (...) {
    }
    return 0;
}

const char* Communication_Folder(std::int32_t handle)
{
    std::lock_guard lock(TableMutex());
    auto found = Table().find(handle);
    return found == Table().end() ? nullptr : found->second.c_str();
}

std::int32_t Communication_Release(std::int32_t handle)
{
    std::lock_guard lock(TableMutex());
    // For a map, erase returns 0 or 1, so a handle that is released twice gives 0 the second time.
    return Table().erase(handle) == 1 ? 1 : 0;
}
