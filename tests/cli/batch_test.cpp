/*
 * Drives the tool's batch mode, where one command is given several images, and checks how it
 * orders, reports and stops that work. SetUp builds three small disks with the tool's own new and
 * put commands and adds a 1000-byte zero file that no format accepts. images() returns them in a
 * fixed order with the bad file second. Most tests run a command over that list with one job and
 * with several, then compare status, stdout and stderr line by line. StoppedBatch calls
 * batchrun::run directly and raises a stop request from inside the per-item lambda; its TearDown
 * clears that process-wide request.
 */
#include "cli/batchrun.h"
#include "cli/cli.h"
#include "clitestsupport.h"
#include "host/interrupted.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Three readable disks and one file that is no disk, in the order the commands get them.
class Batch : public testing::Test
{
protected:
    // Only good2 gets README.TXT. That is why the listings below expect one entry for good2 and
    // empty lists for good1 and good3. Because the disks are made by the tool itself, a failure
    // here shows up as an EXPECT inside whichever test runs.
    void SetUp() override
    {
        good1 = disk("one.st", "ds_dd_9", "ONE");
        // 1000 bytes fits no disk geometry, so every command refuses this file with the same
        // geometry message the tests compare against.
        writeFileBytes(dir / "bad.st", std::vector<std::uint8_t>(1000, 0));
        bad = (dir / "bad.st").string();
        good2 = disk("two.msa", "ds_hd_18", "TWO");
        good3 = disk("three.st", "ss_dd_9", "THREE");
        writeFileText(dir / "host" / "readme.txt", "hello");
        // The host file goes onto good2 only, and the ls cases count on exactly one entry there.
        EXPECT_EQ(runTool({"put", good2, dir / "host" / "readme.txt"}).status, 0);
    }

    // Returns the path even when creation failed, so the later steps report their own errors
    // instead of stopping here.
    std::string disk(const std::string &name, const std::string &format, const std::string &label)
    {
        const std::string path = dir / name;
        EXPECT_EQ(runTool({"new", path, "--format", format, "--label", label}).status, 0);
        return path;
    }

    // The order is fixed: good, bad, good, good. The expected output lines follow this order, so
    // changing it shifts every expected line.
    std::vector<std::string> images() const { return {good1, bad, good2, good3}; }

    // Splits with getline, so a trailing newline gives no empty last element, while a blank line
    // inside the text does. The plain ls case counts those blank separators.
    static std::vector<std::string> lines(const std::string &text)
    {
        std::vector<std::string> result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }

    // Takes args by value and appends more to it. Calls can therefore be nested to build a command
    // line without touching the fixture's vectors.
    static std::vector<std::string> with(std::vector<std::string> args,
                                         const std::vector<std::string> &more)
    {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    TempFolder dir;
    std::string good1, bad, good2, good3;
};

TEST_F(Batch, AnImageThatFailsIsNamedAndTheOthersAreDoneInOrder)
{
    // This is the only stderr line expected from any case below. It quotes the bad file's path.
    const std::string badMessage = "Cannot determine disk geometry for 1000 bytes ('" + bad + "')";
    struct Case
    {
        std::vector<std::string> command;
        std::vector<std::string> outStarts; // one per line of output
    };
    // Each expected line is only a prefix, since sizes, dates and later JSON fields vary. The bad
    // file prints nothing on stdout, so four images give three JSON lines. Plain ls prints a
    // 'path:' header and a blank line after each image, seven lines in all.
    const Case cases[] = {
        {{"info", "--json"},
         {"{\"image\":\"" + good1 + "\",\"format\":\"ST (raw)\"",
          "{\"image\":\"" + good2 + "\",\"format\":\"MSA",
          "{\"image\":\"" + good3 + "\",\"format\":\"ST (raw)\""}},
        {{"check", "--json"},
         {"{\"image\":\"" + good1 + "\",\"clean\":true", "{\"image\":\"" + good2 + "\",\"clean\"",
          "{\"image\":\"" + good3 + "\",\"clean\":true"}},
        {{"ls", "-R", "--json"},
         {"{\"image\":\"" + good1 + "\",\"entries\":[]}",
          "{\"image\":\"" + good2 + "\",\"entries\":[{\"name\":\"README.TXT\"",
          "{\"image\":\"" + good3 + "\",\"entries\":[]}"}},
        {{"ls"}, {good1 + ":", "", good2 + ":", "README.TXT", "", good3 + ":", ""}},
    };
    for (const Case &c : cases) {
        // One job and four must both keep the input order and name only the failing image.
        for (const char *jobs : {"1", "4"}) {
            // For ls -R --json with -j 4 this builds: ls, good1, bad, good2, good3, -R, --json,
            // -j, 4. The images come right after the command name and the options follow.
            const CliResult result =
                runTool(with(with({c.command.front()}, images()),
                             with({c.command.begin() + 1, c.command.end()}, {"-j", jobs})));
            const std::string context = c.command.front() + " -j " + jobs;
            // A single failing image makes the whole batch exit 1, even though the others are
            // still done.
            EXPECT_EQ(result.status, 1) << context;
            EXPECT_EQ(result.err, badMessage + "\n") << context;
            const std::vector<std::string> out = lines(result.out);
            // ASSERT rather than EXPECT, because the prefix loop below indexes both vectors with
            // the same i.
            ASSERT_EQ(out.size(), c.outStarts.size()) << context << "\n" << result.out;
            for (std::size_t i = 0; i < out.size(); ++i)
                EXPECT_EQ(out[i].substr(0, c.outStarts[i].size()), c.outStarts[i]) << context;
        }
    }
}

TEST_F(Batch, OneJobAndManyGiveTheSameOutput)
{
    std::vector<std::string> many;
    // Index i takes images()[i % 4], except where i % 5 == 3 forces the bad file. i = 0..11 gives
    // good1, bad, good2, bad, good1, bad, good2, good3, bad, bad, good2, good3: five failures
    // among seven successes, with repeats.
    for (int i = 0; i < 12; ++i)
        many.push_back(i % 5 == 3 ? bad : images()[std::size_t(i) % 4]);
    // The parallel run must match the serial one byte for byte, stderr included. Any reordering of
    // results caused by worker timing would show up here.
    for (const char *command : {"info", "check", "ls"}) {
        const CliResult serial = runTool(with({command}, with(many, {"--json", "-j", "1"})));
        const CliResult parallel = runTool(with({command}, with(many, {"--json", "-j", "4"})));
        EXPECT_EQ(serial.status, parallel.status) << command;
        EXPECT_EQ(serial.out, parallel.out) << command;
        EXPECT_EQ(serial.err, parallel.err) << command;
    }
}

TEST_F(Batch, AllGoodImagesSucceedAndSingleFormsStayAsTheyWere)
{
    // With no failing image the batch status is 0.
    EXPECT_EQ(runTool({"check", good1, good3}).status, 0);
    // A single image keeps the unbatched JSON, which starts with the format field rather than an
    // image field.
    EXPECT_EQ(runTool({"info", good1, "--json"}).out.substr(0, 10), "{\"format\":");
    // A second argument that is no image file on this computer is a folder in the image.
    EXPECT_EQ(runTool({"ls", good2, "/"}).out, "README.TXT\n");
    // The second argument is reported as a lookup inside the image, by the name exactly as given.
    EXPECT_EQ(runTool({"ls", good2, "missing.st"}).err, "File not found: missing.st\n");
}

TEST_F(Batch, JobCountsMustBePositiveNumbers)
{
    // Covers zero, negative, non-numeric, trailing junk, empty, and a value too large for any
    // integer type. Each is a usage error with status 2, for the batch form and for the
    // single-image form of every command.
    for (const char *jobs : {"0", "-1", "x", "2x", "", "99999999999999999999999"}) {
        EXPECT_EQ(runTool({"check", good1, good3, "-j", jobs}).status, 2) << jobs;
        for (const char *command : {"check", "info", "ls"})
            EXPECT_EQ(runTool({command, good1, "-j", jobs}).status, 2) << command << jobs;
    }
    // Separate, attached, long-with-equals and bundled forms all parse. 100000 shows there is no
    // small upper cap.
    const std::vector<std::string> accepted[] = {{"-j", "2"},  {"-j2"},  {"--jobs=2"},
                                                 {"-qj", "2"}, {"-qj2"}, {"-j", "100000"}};
    for (const auto &jobs : accepted) {
        const CliResult result = runTool(with({"check", good1, good3}, jobs));
        EXPECT_EQ(result.status, 0) << jobs.front() << result.err;
    }
    // -jq is refused: the q is taken as the count, the way the 2 is in -j2, and q is not a number.
    EXPECT_EQ(runTool({"check", good1, good3, "-jq"}).status, 2);
}

// Names with quotes, backslashes, line breaks and bytes that are no UTF-8 stay one line each,
// in the JSON on stdout and in the failure on stderr.
TEST_F(Batch, AnyHostNameGivesOneValidLine)
{
    // Each name tests one kind of escaping: JSON quoting of quote and backslash, a lone byte that
    // is not UTF-8, and a newline that stderr must escape to stay on one line.
    const std::string quote = dir / "say \"hi\" \\ there.st";
    const std::string latin1 = dir / "caf\xE9.st";
    const std::string broken = dir / "two\nlines.st";
    fs::copy_file(good1, quote);
    fs::copy_file(good1, latin1);
    // The newline name gets the unreadable 1000 bytes. It is therefore the one failure on stderr,
    // while the other two names succeed.
    writeFileBytes(broken, std::vector<std::uint8_t>(1000, 0));

    // Two jobs over three images runs the parallel path with mixed results.
    const CliResult result = runTool({"info", quote, broken, latin1, "--json", "-j", "2"});

    EXPECT_EQ(result.status, 1);
    const std::vector<std::string> out = lines(result.out);
    ASSERT_EQ(out.size(), 2u) << result.out;
    const std::string folder = dir.path().string();
    // The quote and the backslash in the path come out escaped, so the expected prefix doubles
    // them.
    EXPECT_TRUE(out[0].starts_with("{\"image\":\"" + folder + "/say \\\"hi\\\" \\\\ there.st\","))
        << out[0];
    EXPECT_TRUE(out[1].starts_with("{\"image\":\"" + folder + "/caf\\ufffd.st\",")) << out[1];
    EXPECT_EQ(lines(result.err).size(), 1u) << result.err;
    // On stderr the newline appears as \x0A, which keeps the failure to a single line.
    EXPECT_NE(result.err.find("two\\x0Alines.st"), std::string::npos) << result.err;
}

TEST_F(Batch, ResultsThatCannotBeWrittenAreAFailure)
{
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"info", good1, good3, "--json"}, {"ls", good2}, {"--version"}}) {
        // An ostream built on a null buffer has badbit set from the start, so every write fails.
        // The tool must notice this and return 1 with its own message on stderr.
        std::ostream unwritable(nullptr);
        std::ostringstream err;
        EXPECT_EQ(runCli(args, unwritable, err), 1) << args.front();
        EXPECT_EQ(err.str(), "Cannot write the results to standard output\n");
    }
}

// The stop request is process-wide state set by host::requestStop. Clearing it in TearDown keeps a
// failed assertion from leaving the next test already stopped.
class StoppedBatch : public testing::Test
{
protected:
    void TearDown() override { host::clearStopRequest(); }

    TempFolder dir;
};

// The images under way when the stop comes are finished whole and printed; no other starts.
TEST_F(StoppedBatch, StopsBetweenImagesAndSaysHowFarItGot)
{
    // Index 1 throws in every case, so it is the only item that fails.
    const std::vector<std::string> items = {"a", "bad", "c", "d"};
    // CommandLine needs a spec that knows -j. The arguments give -j 1, so items run one at a time
    // in order and the counts below are exact.
    const OptionSpec none[] = {{"--jobs", "-j", true}};
    const std::vector<std::string> args = {"-j", "1"};
    const CommandLine line(args, none);
    struct Case
    {
        std::size_t stopAt; // the item that asks to stop; past the end: before the batch
        std::string out;
        std::string err;
        std::string message;
    };
    // stopAt 1: a prints, then bad asks to stop and throws, so 2 are done and 1 failed. stopAt 2:
    // c asks to stop but still finishes and prints, so 3 are done. stopAt 0: a stops after itself
    // and bad never starts. 9 is past the end, so the stop comes before run and nothing starts.
    const Case cases[] = {
        {1, "a\n", "'bad': broken\n", "Stopped by SIGTERM: 2 of 4 images done, 1 of them failed"},
        {2, "a\nc\n", "'bad': broken\n",
         "Stopped by SIGTERM: 3 of 4 images done, 1 of them failed"},
        {0, "a\n", "", "Stopped by SIGTERM: 1 of 4 images done"},
        {9, "", "", "Stopped by SIGTERM: 0 of 4 images done"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stopAt);
        // A stop requested before the call must be noticed before the first item starts.
        if (c.stopAt >= items.size())
            host::requestStop(SIGTERM);
        std::ostringstream out;
        std::ostringstream err;
        // Items write through their own Console. out and err hold only what items printed before
        // the stop took effect.
        Console console{out, err};
        try {
            // The lambda gets the item index and a Console to write through, and returns that
            // item's status.
            batchrun::run(items, line, console, [&](std::size_t i, Console &own) {
                if (i == c.stopAt)
                    host::requestStop(SIGTERM);
                if (items[i] == "bad")
                    throw std::runtime_error("broken");
                own.out << items[i] << '\n';
                return 0;
            });
            // Reached only if run returns normally, which none of these cases should do.
            ADD_FAILURE() << "the batch was not stopped";
        } catch (const host::Interrupted &stop) {
            EXPECT_EQ(stop.signalNumber(), SIGTERM);
            EXPECT_EQ(std::string(stop.what()), c.message);
        }
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
        // Cleared inside the loop as well, because each case sets a fresh request and the next
        // case must start unstopped.
        host::clearStopRequest();
    }
}

TEST_F(StoppedBatch, AStopAfterTheLastImageStartedEndsTheUsualWay)
{
    const std::vector<std::string> items = {"a", "b"};
    const OptionSpec none[] = {{"--jobs", "-j", true}};
    const std::vector<std::string> args = {"-j", "1"};
    std::ostringstream out;
    std::ostringstream err;
    Console console{out, err};
    // The stop arrives while the last item runs. With nothing left to start, run returns the
    // normal status 0 and throws nothing.
    const int status =
        batchrun::run(items, CommandLine(args, none), console, [&](std::size_t i, Console &own) {
            if (i == 1)
                host::requestStop(SIGINT);
            own.out << items[i] << '\n';
            return 0;
        });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.str(), "a\nb\n");
}

TEST_F(StoppedBatch, AConvertStoppedBeforeItStartsWritesNothing)
{
    const std::string one = (dir / "one.st").string();
    const std::string two = (dir / "two.st").string();
    ASSERT_EQ(runTool({"new", one, "--format", "ds_dd_9"}).status, 0);
    ASSERT_EQ(runTool({"new", two, "--format", "ds_dd_9"}).status, 0);
    // Set before the command runs, so convert must stop before writing any output.
    host::requestStop(SIGTERM);
    const CliResult result = runTool({"convert", one, two, "--to", dir / "out"});
    // 143 is 128 plus 15, SIGTERM's number: the usual shell status for a process ended by a
    // signal.
    EXPECT_EQ(result.status, 143);
    EXPECT_EQ(result.err, "Stopped by SIGTERM: 0 of 2 images done\n");
    EXPECT_EQ(treeOf(dir / "out"), std::vector<std::string>{});
}

TEST_F(Batch, ProgressIsDrawnOnlyOnATerminalAndNotWhenQuiet)
{
    // A name that would move the cursor is shown, not obeyed.
    const std::string escape = dir / "up\x1b[Adisk.st";
    fs::copy_file(good3, escape);
    // Calls runCli in-process with the terminal flag passed directly, and returns only stderr,
    // which is where progress is drawn.
    const auto errOf = [&](bool terminal, bool quiet) {
        std::ostringstream out;
        std::ostringstream err;
        std::vector<std::string> args = {"check", good1, escape};
        if (quiet)
            args.push_back("-q");
        runCli(args, out, err, terminal);
        return err.str();
    };
    const std::string shown = errOf(true, false);
    // 2/2 is the counter shown after the second image.
    EXPECT_NE(shown.find("2/2 "), std::string::npos) << shown;
    // The escape byte appears as the text \x1B, and the raw cursor-up sequence must not appear
    // anywhere.
    EXPECT_NE(shown.find("up\\x1B[Adisk.st"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\x1b[A"), std::string::npos) << shown;
    // Cleared at the end, so the shell prompt starts on a clean line.
    EXPECT_TRUE(shown.ends_with("\r\x1b[K")) << shown;
    // Quiet, or not a terminal: stderr stays empty, because both images are fine.
    EXPECT_EQ(errOf(true, true), "");
    EXPECT_EQ(errOf(false, false), "");
}

TEST_F(Batch, ConvertWritesEachSourceIntoTheFolderUnderItsOwnName)
{
    const fs::path out = dir / "out";
    // Two jobs, with the bad source in the middle: the other sources still convert and the status
    // is 1.
    const CliResult result =
        runTool({"convert", good1, bad, good2, "--to", out, "--format", "msa", "-j", "2"});
    EXPECT_EQ(result.status, 1);
    // Each output takes its source's stem plus the new container's extension. The bad source
    // produces no file.
    EXPECT_EQ(treeOf(out), (std::vector<std::string>{"one.msa", "two.msa"}));
    // two.msa was already MSA, so converting it to msa gives identical bytes.
    EXPECT_EQ(readFileBytes(out / "two.msa"), readFileBytes(good2));

    // Back to .st by default for .msa sources; every sector kept.
    EXPECT_EQ(runTool({"convert", out / "one.msa", "--to", dir / "back"}).status, 0);
    EXPECT_EQ(readFileBytes(dir / "back" / "one.st"), readFileBytes(good1));
}

// A link in the way is saved through only to a file named for the same container.
TEST_F(Batch, ConvertNeverWritesAContainerUnderAnotherOnesName)
{
    const fs::path out = dir / "out";
    fs::create_directories(out);
    // The links below point at these files, and their bytes must survive unchanged.
    writeFileText(dir / "mine.msa", "an MSA image of mine");
    writeFileText(dir / "mine.st.gz", "a gzip'd image of mine");
    struct Case
    {
        std::string leadsTo;
        std::vector<std::string> args;
    };
    // The first case writes one.st into a folder; the others name out/one.st directly. Each time
    // the link leads to a file whose container differs from the one being written: msa, or st
    // wrapped in gzip.
    const Case cases[] = {
        {"mine.msa", {"convert", good1, "--to", out, "--format", "st"}},
        {"mine.msa", {"convert", good1, out / "one.st"}},
        {"mine.st.gz", {"convert", good1, out / "one.st"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.back());
        // Removing first lets each case put a fresh link in the way. fs::remove simply returns
        // false when nothing is there.
        fs::remove(out / "one.st");
        fs::create_symlink(dir / c.leadsTo, out / "one.st");
        const auto before = readFileBytes(dir / c.leadsTo);
        std::vector<std::string> args = c.args;
        // With --force given, the refusal must come from the container check, not from the file
        // already existing.
        args.push_back("--force");
        const CliResult result = runTool(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("named for another container"), std::string::npos) << result.err;
        EXPECT_EQ(readFileBytes(dir / c.leadsTo), before);
    }
    // A link to a plain .st file names the same container. With --force the write goes through the
    // link, and the target gets good1's bytes.
    fs::remove(out / "one.st");
    writeFileText(dir / "theirs.st", "an image to replace");
    fs::create_symlink(dir / "theirs.st", out / "one.st");
    EXPECT_EQ(runTool({"convert", good1, out / "one.st", "--force"}).status, 0);
    EXPECT_EQ(readFileBytes(dir / "theirs.st"), readFileBytes(good1));
}

// A link that leads round in a loop fails for its own item only.
TEST_F(Batch, ConvertGoesOnPastLinksInALoop)
{
    const fs::path out = dir / "out";
    fs::create_directories(out);
    // A relative link named loop.st that points at loop.st, so it can never resolve.
    fs::create_symlink("loop.st", dir / "loop.st");
    // This one also points at itself. It is the name good1's output would take, so good1 fails at
    // writing while good2 still converts.
    fs::create_symlink("one.msa", out / "one.msa");
    for (const char *force : {"--quiet", "--force"}) {
        SCOPED_TRACE(force);
        const CliResult result =
            runTool({"convert", dir / "loop.st", good1, good2, "--to", out, force});
        EXPECT_EQ(result.status, 1);
        const std::vector<std::string> err = lines(result.err);
        ASSERT_EQ(err.size(), 2u) << result.err;
        EXPECT_NE(err[0].find("loop.st"), std::string::npos) << err[0];
        EXPECT_NE(err[1].find("one.msa"), std::string::npos) << err[1];
        // The looping link is left in place rather than replaced.
        EXPECT_TRUE(fs::is_symlink(out / "one.msa"));
        EXPECT_EQ(runTool({"ls", out / "two.st"}).out, "README.TXT\n");
        // Removed so that the next pass writes it again.
        fs::remove(out / "two.st");
    }
}

// The container's extension is the one replaced; the gzip wrapping stays.
TEST_F(Batch, ConvertKeepsGzipAndNamesTheOutputAfterTheImage)
{
    // First make gzip'd copies: the .gz on the destination name is what wraps them.
    ASSERT_EQ(runTool({"convert", good1, dir / "one.st.gz"}).status, 0);
    ASSERT_EQ(runTool({"convert", good2, dir / "two.msa.gz"}).status, 0);
    const fs::path out = dir / "out";
    const CliResult result =
        runTool({"convert", dir / "one.st.gz", dir / "two.msa.gz", "--to", out});
    EXPECT_EQ(result.status, 0) << result.err;
    // Without --format, st sources become msa and msa sources become st. The .gz suffix survives
    // on each.
    EXPECT_EQ(treeOf(out), (std::vector<std::string>{"one.msa.gz", "two.st.gz"}));
    ASSERT_EQ(runTool({"convert", out / "one.msa.gz", dir / "back.st"}).status, 0);
    EXPECT_EQ(readFileBytes(dir / "back.st"), readFileBytes(good1));
    EXPECT_EQ(runTool({"ls", out / "two.st.gz"}).out, "README.TXT\n");
}

TEST_F(Batch, ConvertNeverWritesOneFileTwiceNorReplacesUnlessForced)
{
    const fs::path out = dir / "out";
    EXPECT_EQ(runTool({"convert", good2, "--to", out, "--format", "st"}).status, 0);
    const auto first = readFileBytes(out / "two.st");
    // two.msa and out/two.st both map to out/two.st; the second is refused, named.
    writeFileBytes(dir / "two.st", readFileBytes(good1));
    const CliResult clash =
        runTool({"convert", good2, dir / "two.st", "--to", out, "--format", "st", "--force"});
    EXPECT_EQ(clash.status, 1);
    // The second source is refused even with --force, and the file the first source wrote is left
    // as it was.
    EXPECT_EQ(clash.err, "Not converted: '" + (dir / "two.st").string() + "' would write '" +
                             (out / "two.st").string() + "', as '" + good2 + "' does\n");
    EXPECT_EQ(readFileBytes(out / "two.st"), first);

    // Without --force, the existing out/two.st blocks good2 while good1 converts. The error names
    // the source and the bare file name.
    const CliResult kept = runTool({"convert", good1, good2, "--to", out, "--format", "st"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "'" + good2 + "': File already exists: two.st\n");
    // A source of the same name as the file in the way is named with its folder.
    const CliResult sameName =
        runTool({"convert", out / "two.st", good1, "--to", out, "--format", "st"});
    EXPECT_EQ(sameName.err, "'" + (out / "two.st").string() + "': File already exists: two.st\n'" +
                                good1 + "': File already exists: one.st\n");
    // This file was left by the previous run, and it is why good1 fails here.
    EXPECT_TRUE(fs::exists(out / "one.st"));

    // Without --format each container becomes the other: a.st and a.msa would swap.
    const fs::path a = dir / "a.st";
    writeFileBytes(a, readFileBytes(good1));
    writeFileBytes(dir / "a.msa", readFileBytes(good2));
    // Each source's output would be the other source, so both are refused and neither file
    // changes.
    const CliResult swap = runTool({"convert", a, dir / "a.msa", "--to", dir.path(), "--force"});
    EXPECT_EQ(swap.status, 1);
    EXPECT_EQ(swap.err, "Not converted: '" + a.string() + "' would replace '" +
                            (dir / "a.msa").string() + "', another source\n" + "Not converted: '" +
                            (dir / "a.msa").string() + "' would replace '" + a.string() +
                            "', another source\n");
    EXPECT_EQ(readFileBytes(a), readFileBytes(good1));

    // Another name of a source, or of a file written just before, is the same file.
    const fs::path linked = dir / "linked";
    fs::create_directories(linked);
    // linked/one.msa is a hard link to good2, so good1's output there would be good2 itself.
    fs::create_hard_link(good2, linked / "one.msa");
    writeFileText(linked / "x.msa", "an old image");
    // x.msa and y.msa are one file under two names. x.st writes it first, so y.st would overwrite
    // what this run just wrote.
    fs::create_hard_link(linked / "x.msa", linked / "y.msa");
    writeFileBytes(dir / "x.st", readFileBytes(good1));
    writeFileBytes(dir / "y.st", readFileBytes(good3));
    const auto two = readFileBytes(good2);
    const CliResult hardLinks =
        runTool({"convert", good1, good2, dir / "x.st", dir / "y.st", "--to", linked, "--force"});
    EXPECT_EQ(hardLinks.status, 1);
    EXPECT_EQ(hardLinks.err,
              "Not converted: '" + good1 + "' would replace '" + good2 + "', another source\n" +
                  "Not converted: '" + (dir / "y.st").string() + "' would write '" +
                  (linked / "y.msa").string() + "', as '" + (dir / "x.st").string() + "' does\n");
    EXPECT_EQ(readFileBytes(good2), two);
    // Reading x.msa back gives x.st's sectors, which shows the first write stayed and y.st did not
    // replace it.
    ASSERT_EQ(runTool({"convert", linked / "x.msa", dir / "back.st"}).status, 0);
    EXPECT_EQ(readFileBytes(dir / "back.st"), readFileBytes(dir / "x.st"));

    // Names that differ only in case are two files here, unlike on FAT.
    const fs::path cased = dir / "cased";
    writeFileBytes(dir / "Game.st", readFileBytes(good1));
    writeFileBytes(dir / "GAME.st", readFileBytes(good3));
    EXPECT_EQ(runTool({"convert", dir / "Game.st", dir / "GAME.st", "--to", cased}).status, 0);
    EXPECT_EQ(treeOf(cased), (std::vector<std::string>{"GAME.msa", "Game.msa"}));

    // Each of these is a usage error with status 2: dim as a target format, a --format that
    // contradicts the output's extension, no destination at all, and an empty --to.
    EXPECT_EQ(runTool({"convert", good1, "--to", out, "--format", "dim"}).status, 2);
    EXPECT_EQ(runTool({"convert", good1, dir / "x.msa", "--format", "st"}).status, 2);
    EXPECT_EQ(runTool({"convert", good1}).status, 2);
    EXPECT_EQ(runTool({"convert", good1, "--to", ""}).status, 2);
}

} // namespace
