// The platform-free part of TFile: the position of the sequential reads and writes, the write-back
// cadence, the faults injected by tests and the step hook. The system calls sit behind the native
// handle functions of platform/core/filehandle_p.h.
#include "platform/core/files.h"
#include "platform/core/filehandle_p.h"
#include "platform/core/paths.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

namespace {

std::atomic<testing::StepHook> stepHook{nullptr};
// The error the running hook failed its step with (FailStep), per thread.
thread_local testing::StepError failedStep = testing::StepError::None;

struct PendingFault {
    testing::Fault fault;
    AnsiString suffix;
    std::int64_t offset;
};

std::mutex faultMutex;
std::vector<PendingFault> faults;

void TakeFaults(const AnsiString& path, std::int64_t& readFault, std::int64_t& writeFault)
{
    std::lock_guard lock(faultMutex);
    for (auto it = faults.begin(); it != faults.end();) {
        bool hit =
            path.size() >= it->suffix.size() &&
            path.compare(path.size() - it->suffix.size(), it->suffix.size(), it->suffix) == 0;
        if (!hit) {
            ++it;
            continue;
        }
        (it->fault == testing::Fault::Read ? readFault : writeFault) = it->offset;
        it = faults.erase(it);
    }
}

} // namespace

namespace detail {

testing::StepError Step(const char* step, const AnsiString& path)
{
    testing::StepHook hook = stepHook.load(std::memory_order_relaxed);
    if (!hook) return testing::StepError::None;
    failedStep = testing::StepError::None;
    hook(step, path);
    const testing::StepError error = failedStep;
    failedStep = testing::StepError::None;
    if (error != testing::StepError::None) SetLastStepError(error);
    return error;
}

} // namespace detail

bool SameContent(const AnsiString& a, const AnsiString& b)
{
    TFile first, second;
    if (!first.Open(a, TFile::Mode::Read) || !second.Open(b, TFile::Mode::Read)) return false;
    const std::int64_t size = first.Size();
    if (size < 0 || size != second.Size()) return false;
    std::vector<char> x(1 << 16), y(1 << 16);
    for (;;) {
        const std::int64_t got = first.Read(x.data(), x.size());
        if (got < 0 || second.Read(y.data(), static_cast<std::size_t>(got)) != got) return false;
        if (got == 0) return true;
        if (!std::equal(x.begin(), x.begin() + got, y.begin())) return false;
    }
}

TFile::~TFile()
{
    Close();
}

bool TFile::IsOpen() const
{
    return handle_ != detail::kNoHandle;
}

bool TFile::Open(const AnsiString& path, Mode mode)
{
    Close();
    heldByOther_ = false;
    if (mode != Mode::Read && detail::Step("create", path) != testing::StepError::None)
        return false;
    const detail::NativeHandle handle =
        path.empty() ? detail::kNoHandle : detail::NativeOpen(path, mode, heldByOther_);
    if (handle == detail::kNoHandle) return false;
    handle_ = handle;
    path_ = path;
    position_ = 0;
    handedToDisk_ = 0;
    written_ = false;
    syncOnClose_ = true;
    readFault_ = writeFault_ = -1;
    TakeFaults(path, readFault_, writeFault_);
    return true;
}

std::int64_t TFile::Size()
{
    return IsOpen() ? detail::NativeSize(handle_) : -1;
}

bool TFile::Seek(std::int64_t offset)
{
    if (!IsOpen() || offset < 0) return false;
    position_ = offset;
    return true;
}

std::int64_t TFile::Read(void* buffer, std::size_t count)
{
    if (!IsOpen()) return -1;
    if (readFault_ >= 0) {
        if (position_ >= readFault_) return -1;
        count = std::min<std::size_t>(count, static_cast<std::size_t>(readFault_ - position_));
    }
    const std::int64_t done = detail::NativeReadAt(handle_, position_, buffer, count);
    if (done > 0) position_ += done;
    return done;
}

std::int64_t TFile::ReadAt(std::int64_t offset, void* buffer, std::size_t count) const
{
    if (!IsOpen() || offset < 0) return -1;
    if (readFault_ >= 0) {
        if (offset >= readFault_) return -1;
        count = std::min<std::size_t>(count, static_cast<std::size_t>(readFault_ - offset));
    }
    return detail::NativeReadAt(handle_, offset, buffer, count);
}

bool TFile::Write(const void* buffer, std::size_t count)
{
    if (!IsOpen()) return false;
    const testing::StepError error = detail::Step("write", path_);
    written_ = true;
    if (error != testing::StepError::None) return FailedWrite(error, buffer, count);
    bool faulted = false;
    if (writeFault_ >= 0 && position_ + static_cast<std::int64_t>(count) > writeFault_) {
        count = position_ >= writeFault_ ? 0 : static_cast<std::size_t>(writeFault_ - position_);
        faulted = true;
    }
    if (!detail::NativeWriteAt(handle_, position_, buffer, count)) return false;
    position_ += static_cast<std::int64_t>(count);
    StartWriteBack();
    return !faulted;
}

bool TFile::WritePieces(const Piece* pieces, std::size_t count)
{
    if (!IsOpen()) return false;
    if (writeFault_ >= 0) {
        // The injected fault is placed by Write; piece by piece, it lands the same.
        bool ok = true;
        for (std::size_t i = 0; i < count && ok; ++i)
            ok = Write(pieces[i].data, pieces[i].size);
        return ok;
    }
    const testing::StepError error = detail::Step("write", path_);
    written_ = true;
    if (error != testing::StepError::None) {
        // The short write's half: of the first piece, as a system may stop anywhere.
        return FailedWrite(error, count ? pieces[0].data : nullptr, count ? pieces[0].size : 0);
    }
    if (!detail::NativeWritevAt(handle_, position_, pieces, count)) return false;
    for (std::size_t i = 0; i < count; ++i)
        position_ += static_cast<std::int64_t>(pieces[i].size);
    StartWriteBack();
    return true;
}

bool TFile::FailedWrite(testing::StepError error, const void* buffer, std::size_t count)
{
    if (error == testing::StepError::ShortWrite && count > 1 &&
        detail::NativeWriteAt(handle_, position_, buffer, count / 2))
        position_ += static_cast<std::int64_t>(count / 2);
    detail::SetLastStepError(error);
    return false;
}

void TFile::StartWriteBack()
{
    // A file synced at its close goes to the disk while it is still being written,
    // a few megabytes at a time, so that the close waits for the last part only.
    constexpr std::int64_t kStep = std::int64_t{4} << 20;
    if (!syncOnClose_ || position_ - handedToDisk_ < kStep) return;
    detail::NativeStartWriteBack(handle_, handedToDisk_, position_ - handedToDisk_);
    handedToDisk_ = position_;
}

bool TFile::Close()
{
    if (!IsOpen()) return true;
    // A failed close step: the sync reports the error, the file is closed all the same.
    const bool failed = written_ && detail::Step("close", path_) != testing::StepError::None;
    // What was written reaches the disk before anyone moves the file into place.
    bool ok = !failed && (!written_ || !syncOnClose_ || detail::NativeSync(handle_));
    ok = detail::NativeClose(handle_) && ok;
    handle_ = detail::kNoHandle;
    return ok;
}

namespace testing {

void InjectFault(Fault fault, const AnsiString& pathSuffix, std::int64_t offset)
{
    std::lock_guard lock(faultMutex);
    faults.push_back({fault, pathSuffix, offset});
}

void ClearFaults()
{
    std::lock_guard lock(faultMutex);
    faults.clear();
}

void SetStepHook(StepHook hook)
{
    stepHook.store(hook);
}

void FailStep(StepError error)
{
    failedStep = error;
}

} // namespace testing

} // namespace plat
