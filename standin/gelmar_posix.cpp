// The Linux side of the Gelmar.dll stand-in.
#include "gelmar_side.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace gelmar {

namespace {
// Windows-1252 bytes 0x80..0x9F; the five undefined ones keep their C1 code.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

// Each byte is read as Windows-1252 and written as UTF-8: bytes below 0x80 and from 0xA0 up keep
// their own value as code point, for example 0xE4 becomes 0xC3 0xA4. text must not be null, since
// the loop reads until the terminator.
std::string AnsiToUtf8(const char* text)
{
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        char32_t c = byte;
        // Only 0x80..0x9F go through the table, at index byte - 0x80, which is 0..31.
        if (byte >= 0x80 && byte < 0xA0) c = kHighControls[byte - 0x80];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::filesystem::path DevicesRoot()
{
    if (const char* root = std::getenv("GELMAR_GERAETE"); root != nullptr)
        return std::filesystem::path(root);
    Dl_info info{};
    // dladdr on this function's own address names the shared library that holds it, so the default
    // folder lies beside the library and not in the working folder.
    if (dladdr(reinterpret_cast<void*>(&DevicesRoot), &info) != 0 && info.dli_fname != nullptr)
        return std::filesystem::path(info.dli_fname).parent_path() / "Geraete";
    return std::filesystem::path("Geraete");
}

bool WriteNewFile(const std::filesystem::path& to, const std::string& content)
{
    struct stat st {};
    // lstat looks at the name itself, never a link's target. A folder refuses the fetch; a file or
    // link is unlinked, and a failed unlink refuses too.
    if (::lstat(to.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || ::unlink(to.c_str()) != 0))
        return false;
    // O_EXCL with O_NOFOLLOW makes open fail if anything reappears under the name after the
    // unlink. The mode is still reduced by the umask.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool written = true;
    for (std::size_t done = 0; written && done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin forever.
        written = n > 0;
        if (written) done += static_cast<std::size_t>(n);
    }
    // The close result counts as well, so a write error reported only at close still fails the
    // fetch.
    return ::close(fd) == 0 && written;
}

void KillProcess()
{
    ::raise(SIGKILL);
    // SIGKILL cannot be caught; abort runs only if raise returns, which keeps the function
    // noreturn.
    std::abort();
}

} // namespace gelmar
