#include "scratch_folder.h"

#include "unique_name.h"

#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

TScratchFolder::TScratchFolder(const std::string& prefix, const fs::path& base)
{
    const fs::path where = base.empty() ? fs::temp_directory_path() : base;
    // create_directory makes a folder only where none is, so no two tests share one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = where / (prefix + "-" + UniqueName());
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            // For the owner only, as a temporary folder should be.
            fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, ec);
            path_ = candidate;
            return;
        }
        if (ec) throw std::runtime_error("cannot make a folder in " + where.string());
    }
    throw std::runtime_error("no free folder name in " + where.string());
}

TScratchFolder::~TScratchFolder()
{
    std::error_code ignored;
    // A test may leave its folders read-only: give them back before the removal.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_directory(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

fs::path MemoryFolderBase()
{
    std::error_code ec;
    return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

} // namespace testsupport
