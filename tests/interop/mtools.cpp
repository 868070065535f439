/*
 * Drives mtools for the tests and turns its text output into data. runMtools sets the environment
 * for every call. mtoolsListing runs mdir once on the root and, if anything is there, once
 * recursively, and feeds both outputs to parseMdir, which fills one MtoolsListing keyed by slash
 * path. mtoolsPaths reads the bare recursive listing, and extractWithMtools copies the whole disk
 * out with mcopy.
 */
#include "mtools.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Strips spaces only, not tabs, from both ends; an empty or all-space string gives "". For example
// "AB   " becomes "AB".
std::string trimmed(const std::string &text)
{
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// Sorts lines by fixed prefixes and columns. An entry line has an 8-character name, a space at
// column 8, a 3-character extension at 9 to 11, then size or <DIR>, date and time from column 12.
// Entries go into a map by path, so parsing the root twice overwrites them with the same values.
void parseMdir(const std::string &output, MtoolsListing &listing)
{
    std::string folder;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(" Volume in drive : is ", 0) == 0) {
            // 22 is the length of the prefix; the rest, trimmed, is the label.
            listing.label = trimmed(line.substr(22));
        } else if (line.rfind("Directory for ::/", 0) == 0) {
            // 17 skips "Directory for ::/". The root gives an empty folder, so its entries carry
            // no prefix, while "GAMES" becomes "GAMES/".
            folder = line.substr(17);
            if (!folder.empty())
                folder += "/";
        } else if (line.find(" bytes free") != std::string::npos) {
            // Every digit on the line is gathered, so a grouped count such as "713 728 bytes free"
            // reads as 713728.
            std::string digits;
            for (char c : line)
                if (std::isdigit(static_cast<unsigned char>(c)))
                    digits += c;
            listing.bytesFree = std::stoll(digits);
        } else if (line.size() > 12 && line[8] == ' ' && line[0] != ' ') {
            std::istringstream rest(line.substr(12));
            std::string size, date, time;
            rest >> size >> date >> time;
            const std::string name = trimmed(line.substr(0, 8));
            const std::string ext = trimmed(line.substr(9, 3));
            if (name == "." || name == "..")
                continue;
            // A 4-character time such as "9:05" gets a leading zero, giving "09:05" to match the
            // "HH:MM" stamp.
            MtoolsEntry entry{size == "<DIR>", 0,
                              date + " " + (time.size() == 4 ? "0" : "") + time};
            // Folders keep size 0, which ourListing uses for them too.
            if (!entry.isDirectory)
                entry.size = std::uint32_t(std::stoul(size));
            listing.entries[folder + name + (ext.empty() ? "" : "." + ext)] = entry;
        }
    }
}

} // namespace

bool mtoolsInstalled()
{
    return findProgram("mdir") && findProgram("mcopy") && findProgram("mmd");
}

ProgramRun runMtools(std::vector<std::string> argv)
{
    return runProgram(argv, {"MTOOLS_SKIP_CHECK=1", "MTOOLS_NO_VFAT=1", "TZ=UTC"});
}

std::ostream &operator<<(std::ostream &out, const MtoolsEntry &entry)
{
    return out << (entry.isDirectory ? "<DIR>" : std::to_string(entry.size)) << " " << entry.stamp;
}

MtoolsListing mtoolsListing(const fs::path &image)
{
    MtoolsListing listing;
    const ProgramRun root = runMtools({"mdir", "-i", image, "::"});
    EXPECT_EQ(root.status, 0) << root.output;
    parseMdir(root.output, listing);
    // The recursive listing calls an empty root "not found".
    if (!listing.entries.empty()) {
        // "-/" lists every folder, the root included again; the map keeps one entry per path.
        const ProgramRun tree = runMtools({"mdir", "-/", "-i", image, "::"});
        EXPECT_EQ(tree.status, 0) << tree.output;
        parseMdir(tree.output, listing);
    }
    return listing;
}

std::vector<std::string> mtoolsPaths(const fs::path &image)
{
    // "-b" prints each path as "::/PATH", from which the 3-character prefix is stripped. The exit
    // status is not checked, so a failed run yields an empty list.
    const ProgramRun result = runMtools({"mdir", "-/", "-b", "-i", image, "::"});
    std::vector<std::string> paths;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("::/"))
            paths.push_back(line.substr(3));
    // Sorted so the list compares directly with cliTree, which is sorted too.
    std::sort(paths.begin(), paths.end());
    return paths;
}

void extractWithMtools(const fs::path &image, const fs::path &folder)
{
    fs::create_directories(folder);
    // Copying from an empty root is an error to mcopy.
    if (mtoolsPaths(image).empty())
        return;
    const ProgramRun copied = runMtools({"mcopy", "-s", "-n", "-i", image, "::/", folder});
    // An ASSERT in a void helper returns only from this function, and the calling test carries on.
    ASSERT_EQ(copied.status, 0) << copied.output;
}
