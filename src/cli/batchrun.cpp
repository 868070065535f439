/*
 * Fans the items out to std::jthread workers that pull indexes from a shared atomic counter; each
 * item's work writes into its own string streams. Workers store each Outcome in the item's slot
 * and raise an event count under a mutex. The calling thread waits on a condition variable for
 * that count to move, prints the finished outcomes strictly in item order, and redraws the
 * progress line between outputs. A stop signal is checked before each item, stopped items print
 * nothing, and a final tally short of the total becomes host::Interrupted.
 */
#include "cli/batchrun.h"

#include "cli/usageerror.h"
#include "gemdos/hosttransfer.h"
#include "host/hosterror.h"
#include "host/interrupted.h"

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <system_error>
#include <thread>

namespace batchrun {

namespace {

// Longer names are shown by their end, so that the line never wraps on a narrow terminal.
constexpr std::size_t kShownNameLength = 60;

std::size_t jobCount(const CommandLine &line)
{
    // Without --jobs, as many threads as hardware_concurrency reports; it may report 0, which
    // becomes 1.
    const auto text = line.value("--jobs");
    if (!text) {
        const unsigned cores = std::thread::hardware_concurrency();
        return cores == 0 ? 1 : cores;
    }
    std::size_t count = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), count);
    // Refuses anything after the digits ("4x"), a sign, a value too large for size_t, and 0.
    if (error != std::errc() || end != text->data() + text->size() || count == 0)
        throw UsageError("--jobs must be a whole number of at least 1, not " + *text);
    return count;
}

// One item's captured output and status, filled in by a worker and read by the printing loop once
// done is set.
struct Outcome
{
    std::string out;
    std::string err;
    int status = kExitSuccess;
    bool done = false;
    bool stopped = false; // by a signal, before it started or on its way
};

// The failure's one line, naming the item as given unless it does already: its name alone
// may be another file's, as in "File already exists: game.st".
std::string failureLine(const std::string &item, const std::string &what)
{
    // For the item disks/game.st and the message "File already exists: game.st", the item is not
    // found in the text, so the line becomes the quoted item, a colon and the message.
    if (what.find(item) != std::string::npos)
        return hosttransfer::visibleName(what) + '\n';
    return hosttransfer::visibleName(host::quoted(item) + ": " + what) + '\n';
}

Outcome runOne(const std::string &item, std::size_t index, const Work &work)
{
    std::ostringstream out;
    std::ostringstream err;
    Console console{out, err};
    Outcome outcome;
    // Set before any early return, so even a stopped item fills its slot and the printer can pass
    // over it.
    outcome.done = true;
    if (host::stopSignal() != 0) {
        outcome.stopped = true;
        return outcome;
    }
    try {
        outcome.status = work(index, console);
    } catch (const host::Interrupted &) {
        outcome.stopped = true;
        return outcome;
    } catch (const std::bad_alloc &) {
        err << failureLine(item, "Out of memory");
        outcome.status = kExitFailure;
    } catch (const std::exception &e) {
        err << failureLine(item, e.what());
        outcome.status = kExitFailure;
    }
    outcome.out = std::move(out).str();
    outcome.err = std::move(err).str();
    return outcome;
}

// "3 of 10 images done, 1 of them failed"
std::string howFarItGot(std::size_t done, std::size_t failed, std::size_t total)
{
    std::string text = std::to_string(done) + " of " + std::to_string(total) + " images done";
    if (failed != 0)
        text += ", " + std::to_string(failed) + " of them failed";
    return text;
}

// The progress line on a terminal: drawn over itself, cleared before any other output.
class ProgressLine
{
public:
    ProgressLine(std::ostream &err, bool shown) : m_err(err), m_shown(shown) {}

    void draw(std::size_t done, std::size_t total, const std::string &current)
    {
        if (!m_shown)
            return;
        const std::string shown = hosttransfer::visibleName(current);
        const std::string name = shown.size() > kShownNameLength
                                     ? "..." + shown.substr(shown.size() - kShownNameLength)
                                     : shown;
        // "\r" returns to the start of the line and "\x1b[K" erases to its end, so each draw
        // replaces the last one.
        m_err << "\r\x1b[K" << done << '/' << total << ' ' << name << std::flush;
        m_drawn = true;
    }
    void clear()
    {
        // Writes no escape codes unless something was drawn, so quiet runs and runs without a
        // terminal stay free of them.
        if (m_drawn)
            m_err << "\r\x1b[K" << std::flush;
        m_drawn = false;
    }

private:
    std::ostream &m_err;
    bool m_shown;
    bool m_drawn = false;
};

} // namespace

std::vector<OptionSpec> options(std::initializer_list<OptionSpec> own)
{
    std::vector<OptionSpec> list(own);
    list.insert(list.end(), {{"--jobs", "-j", true}, {"--quiet", "-q", false}});
    return list;
}

int eachImage(const CommandLine &line, Console &console, const ImageWork &work)
{
    const std::vector<std::string> &images = line.positionals();
    // A single image runs on this thread without threads or a progress line, but --jobs is still
    // checked, so a bad value fails either way.
    if (images.size() == 1) {
        checkJobs(line);
        return work(images.front(), false, console);
    }
    return run(images, line, console,
               [&](std::size_t i, Console &own) { return work(images[i], true, own); });
}

void checkJobs(const CommandLine &line)
{
    jobCount(line);
}

std::string optionsHelp()
{
    return "  -j, --jobs N       work on N images at a time (default: every processor core)\n"
           "  -q, --quiet        no progress line on a terminal\n";
}

int run(const std::vector<std::string> &items, const CommandLine &line, Console &console,
        const Work &work)
{
    // Never more threads than items. With no items jobs is 0: no thread starts, the wait loop is
    // skipped and the status stays success.
    const std::size_t jobs = std::min(jobCount(line), items.size());
    ProgressLine progress(console.err, console.errIsTerminal && !line.has("--quiet"));

    std::vector<Outcome> outcomes(items.size());
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t finished = 0;
    std::string current;
    std::size_t events = 0; // starts and ends, counted under the mutex
    std::atomic<std::size_t> next = 0;
    const auto worker = [&] {
        // next++ is an atomic fetch-and-add, so each index goes to exactly one worker, and a
        // worker stops once its index passes the end.
        for (std::size_t i = next++; i < items.size(); i = next++) {
            // After a stop signal the shown name stays as it was; runOne then marks the item
            // stopped.
            if (host::stopSignal() == 0) {
                std::lock_guard lock(mutex);
                current = items[i];
                ++events;
            }
            changed.notify_all();
            Outcome outcome = runOne(items[i], i, work);
            {
                std::lock_guard lock(mutex);
                // Stopped items do not count as finished, so the progress line counts only the
                // work that was done.
                finished += outcome.stopped ? 0 : 1;
                outcomes[i] = std::move(outcome);
                ++events;
            }
            changed.notify_all();
        }
    };

    int status = kExitSuccess;
    // A jthread joins when destroyed, so leaving run() by return or throw first waits for every
    // worker.
    std::vector<std::jthread> threads;
    // With fewer threads than asked for the work still gets done; with none it cannot start.
    for (std::size_t i = 0; i < jobs; ++i) {
        try {
            threads.emplace_back(worker);
        } catch (const std::system_error &) {
            if (threads.empty())
                throw;
            break;
        }
    }
    std::size_t printed = 0;
    std::size_t succeeded = 0;
    std::size_t failed = 0;
    std::size_t seen = 0;
    std::unique_lock lock(mutex);
    // Ends only once every slot has been passed: each index reaches runOne, which sets done even
    // for a stopped item.
    while (printed < items.size()) {
        // The predicate covers spurious wake-ups and notifications that came before this wait
        // started.
        changed.wait(lock, [&] { return events != seen; });
        seen = events;
        // Printed without the lock, so the workers go on meanwhile.
        while (printed < items.size() && outcomes[printed].done) {
            const Outcome outcome = std::move(outcomes[printed++]);
            if (outcome.stopped)
                continue;
            lock.unlock();
            progress.clear();
            console.out << outcome.out << std::flush;
            console.err << outcome.err;
            if (outcome.status != kExitSuccess) {
                status = kExitFailure;
                ++failed;
            } else {
                ++succeeded;
            }
            lock.lock();
        }
        // Drawn under the lock, since finished and current are written by the workers.
        progress.draw(finished, items.size(), current);
    }
    lock.unlock();
    progress.clear();
    const std::size_t done = succeeded + failed;
    // With 10 items, 3 done and 1 of them failed, the rest stopped, the message reads "3 of 10
    // images done, 1 of them failed".
    if (done < items.size())
        throw host::Interrupted(host::stopSignal(), howFarItGot(done, failed, items.size()));
    return status;
}

} // namespace batchrun
