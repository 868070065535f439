#include "cli/cli.h"
#include "clitestsupport.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Three readable disks and one file that is no disk, in the order the commands get them.
class Batch : public testing::Test
{
protected:
    void SetUp() override
    {
        good1 = disk("one.st", "ds_dd_9", "ONE");
        writeFileBytes(dir / "bad.st", std::vector<std::uint8_t>(1000, 0));
        bad = (dir / "bad.st").string();
        good2 = disk("two.msa", "ds_hd_18", "TWO");
        good3 = disk("three.st", "ss_dd_9", "THREE");
        writeFileText(dir / "host" / "readme.txt", "hello");
        EXPECT_EQ(runTool({"put", good2, dir / "host" / "readme.txt"}).status, 0);
    }

    std::string disk(const std::string &name, const std::string &format, const std::string &label)
    {
        const std::string path = dir / name;
        EXPECT_EQ(runTool({"new", path, "--format", format, "--label", label}).status, 0);
        return path;
    }

    std::vector<std::string> images() const { return {good1, bad, good2, good3}; }

    static std::vector<std::string> lines(const std::string &text)
    {
        std::vector<std::string> result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }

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
    const std::string badMessage = "Cannot determine disk geometry for 1000 bytes ('" + bad + "')";
    struct Case
    {
        std::vector<std::string> command;
        std::vector<std::string> outStarts; // one per line of output
    };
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
        for (const char *jobs : {"1", "4"}) {
            const CliResult result =
                runTool(with(with({c.command.front()}, images()),
                             with({c.command.begin() + 1, c.command.end()}, {"-j", jobs})));
            const std::string context = c.command.front() + " -j " + jobs;
            EXPECT_EQ(result.status, 1) << context;
            EXPECT_EQ(result.err, badMessage + "\n") << context;
            const std::vector<std::string> out = lines(result.out);
            ASSERT_EQ(out.size(), c.outStarts.size()) << context << "\n" << result.out;
            for (std::size_t i = 0; i < out.size(); ++i)
                EXPECT_EQ(out[i].substr(0, c.outStarts[i].size()), c.outStarts[i]) << context;
        }
    }
}

TEST_F(Batch, OneJobAndManyGiveTheSameOutput)
{
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i)
        many.push_back(i % 5 == 3 ? bad : images()[std::size_t(i) % 4]);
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
    EXPECT_EQ(runTool({"check", good1, good3}).status, 0);
    EXPECT_EQ(runTool({"info", good1, "--json"}).out.substr(0, 10), "{\"format\":");
    // A second argument that is no image file on this computer is a folder in the image.
    EXPECT_EQ(runTool({"ls", good2, "/"}).out, "README.TXT\n");
    EXPECT_EQ(runTool({"ls", good2, "missing.st"}).err, "File not found: missing.st\n");
}

TEST_F(Batch, JobCountsMustBePositiveNumbers)
{
    for (const char *jobs : {"0", "-1", "x", "2x"})
        EXPECT_EQ(runTool({"check", good1, good3, "-j", jobs}).status, 2) << jobs;
}

TEST_F(Batch, ProgressIsDrawnOnlyOnATerminalAndNotWhenQuiet)
{
    const auto errOf = [&](bool terminal, bool quiet) {
        std::ostringstream out;
        std::ostringstream err;
        std::vector<std::string> args = {"check", good1, good3};
        if (quiet)
            args.push_back("-q");
        runCli(args, out, err, terminal);
        return err.str();
    };
    const std::string shown = errOf(true, false);
    EXPECT_NE(shown.find("2/2 "), std::string::npos) << shown;
    // Cleared at the end, so the shell prompt starts on a clean line.
    EXPECT_TRUE(shown.ends_with("\r\x1b[K")) << shown;
    EXPECT_EQ(errOf(true, true), "");
    EXPECT_EQ(errOf(false, false), "");
}

TEST_F(Batch, ConvertWritesEachSourceIntoTheFolderUnderItsOwnName)
{
    const fs::path out = dir / "out";
    const CliResult result =
        runTool({"convert", good1, bad, good2, "--to", out, "--format", "msa", "-j", "2"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(treeOf(out), (std::vector<std::string>{"one.msa", "two.msa"}));
    EXPECT_EQ(readFileBytes(out / "two.msa"), readFileBytes(good2));

    // Back to .st by default for .msa sources; every sector kept.
    EXPECT_EQ(runTool({"convert", out / "one.msa", "--to", dir / "back"}).status, 0);
    EXPECT_EQ(readFileBytes(dir / "back" / "one.st"), readFileBytes(good1));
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
    EXPECT_EQ(clash.err, "Not converted: '" + (dir / "two.st").string() + "' would write '" +
                             (out / "two.st").string() + "', as '" + good2 + "' does\n");
    EXPECT_EQ(readFileBytes(out / "two.st"), first);

    const CliResult kept = runTool({"convert", good1, good2, "--to", out, "--format", "st"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "'" + good2 + "': File already exists: two.st\n");
    EXPECT_TRUE(fs::exists(out / "one.st"));

    // Without --format each container becomes the other: a.st and a.msa would swap.
    const fs::path a = dir / "a.st";
    writeFileBytes(a, readFileBytes(good1));
    writeFileBytes(dir / "a.msa", readFileBytes(good2));
    const CliResult swap = runTool({"convert", a, dir / "a.msa", "--to", dir.path(), "--force"});
    EXPECT_EQ(swap.status, 1);
    EXPECT_EQ(swap.err, "Not converted: '" + a.string() + "' would replace '" +
                            (dir / "a.msa").string() + "', another source\n" + "Not converted: '" +
                            (dir / "a.msa").string() + "' would replace '" + a.string() +
                            "', another source\n");
    EXPECT_EQ(readFileBytes(a), readFileBytes(good1));

    EXPECT_EQ(runTool({"convert", good1, "--to", out, "--format", "dim"}).status, 2);
    EXPECT_EQ(runTool({"convert", good1, dir / "x.msa", "--format", "st"}).status, 2);
    EXPECT_EQ(runTool({"convert", good1}).status, 2);
}

} // namespace
