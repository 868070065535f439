#include "host/temporaryfile.h"

#include "host/hosterror.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace host {

namespace {

constexpr std::string_view kMarker = ".floppywright-";
constexpr std::size_t kSuffixLength = 6;

// What the signal handler removes: plain memory, since a handler may not allocate or lock.
struct CleanupSlot
{
    std::atomic<bool> used{false};
    std::atomic<int> folderFd{-1};
    char name[256] = {};
};

std::array<CleanupSlot, 32> g_cleanup;
// Set once the process is about to end by a signal; other threads may still be saving.
std::atomic<bool> g_ending{false};
std::array<struct sigaction, 3> g_previousActions;
constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

void removeTemporariesAndStop(int signalNumber)
{
    removeRegisteredTemporaries();
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        if (kStopSignals[i] == signalNumber)
            ::sigaction(signalNumber, &g_previousActions[i], nullptr);
    }
    // Delivered once this handler returns, with what was there before.
    ::raise(signalNumber);
}

// Only where the signal would stop the process anyway: an ignored signal, or one the program
// handles itself, is left alone.
void installHandlers()
{
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        struct sigaction previous;
        if (::sigaction(kStopSignals[i], nullptr, &previous) != 0 ||
            (previous.sa_flags & SA_SIGINFO) || previous.sa_handler != SIG_DFL)
            continue;
        g_previousActions[i] = previous;
        struct sigaction action = {};
        action.sa_handler = removeTemporariesAndStop;
        sigemptyset(&action.sa_mask);
        ::sigaction(kStopSignals[i], &action, nullptr);
    }
}

std::string randomSuffix()
{
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mutex mutex;
    static std::mt19937_64 generator{std::random_device{}()};
    std::lock_guard lock(mutex);
    std::string suffix;
    for (std::size_t i = 0; i < kSuffixLength; ++i)
        suffix += kLetters[generator() % (sizeof kLetters - 1)];
    return suffix;
}

} // namespace

int removeOnSignal(int folderFd, const std::string &name)
{
    static std::once_flag installed;
    std::call_once(installed, installHandlers);
    if (name.size() >= sizeof(CleanupSlot::name))
        return -1;
    for (std::size_t i = 0; i < g_cleanup.size(); ++i) {
        CleanupSlot &slot = g_cleanup[i];
        // Claimed by storing the descriptor; handed to the handler by setting used last.
        int free = -1;
        if (!slot.folderFd.compare_exchange_strong(free, folderFd))
            continue;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        slot.used.store(true);
        // Made while the handler was removing the others, which it may not have seen.
        if (g_ending.load())
            ::unlinkat(folderFd, slot.name, 0);
        return int(i);
    }
    return -1;
}

void removeRegisteredTemporaries() noexcept
{
    g_ending.store(true);
    for (CleanupSlot &slot : g_cleanup) {
        if (slot.used.load())
            ::unlinkat(slot.folderFd.load(), slot.name, 0);
    }
}

void forgetOnSignal(int slot)
{
    if (slot < 0)
        return;
    CleanupSlot &freed = g_cleanup[std::size_t(slot)];
    freed.used.store(false);
    freed.folderFd.store(-1);
}

std::string temporaryNameFor(const std::string &forName)
{
    // Long names are cut so that the marker and suffix still fit a name's 255 bytes.
    return "." + forName.substr(0, 200) + std::string(kMarker) + randomSuffix();
}

bool isTemporaryNameFor(const std::string &candidate, const std::string &name)
{
    const std::string prefix = "." + name.substr(0, 200) + std::string(kMarker);
    return candidate.size() == prefix.size() + kSuffixLength && candidate.starts_with(prefix);
}

TemporaryFile::TemporaryFile(int folderFd, const fs::path &folder, const std::string &forName,
                             const fs::path &target, int mode)
    : m_folderFd(folderFd), m_folder(folder), m_file(-1, target)
{
    for (int attempt = 0; attempt < 100 && !m_file.isOpen(); ++attempt) {
        m_name = temporaryNameFor(forName);
        const int fd = ::openat(folderFd, m_name.c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            throwSystemError(errno, target);
        m_file = FileDescriptor(fd, target);
    }
    if (!m_file.isOpen())
        throwSystemError(EEXIST, target);
    m_cleanupSlot = removeOnSignal(folderFd, m_name);
}

TemporaryFile::~TemporaryFile()
{
    if (!m_name.empty())
        ::unlinkat(m_folderFd, m_name.c_str(), 0);
    forgetOnSignal(m_cleanupSlot);
}

void TemporaryFile::commitAs(const std::string &name)
{
    if (::renameat(m_folderFd, m_name.c_str(), m_folderFd, name.c_str()) != 0)
        m_file.fail();
    keep();
}

void TemporaryFile::keep()
{
    forgetOnSignal(m_cleanupSlot);
    m_cleanupSlot = -1;
    m_name.clear();
}

void removeStaleTemporaries(const fs::path &target, fs::file_time_type olderThan)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string name = target.filename().string();
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!isTemporaryNameFor(it->path().filename().string(), name))
            continue;
        std::error_code ignored;
        if (it->is_regular_file(ignored) && !it->is_symlink(ignored) &&
            it->last_write_time(ignored) < olderThan)
            fs::remove(it->path(), ignored);
    }
}

} // namespace host
