#include "base/asciicase.h"
#include "cli/batchrun.h"
#include "cli/command.h"
#include "cli/imagecontainer.h"
#include "cli/imagefile.h"
#include "cli/usageerror.h"
#include "host/filedescriptor.h"
#include "host/hosterror.h"
#include "host/hostfilesystem.h"
#include "host/temporaryfile.h"
#include "image/diskimagefiles.h"
#include "image/diskimageformat.h"

#include <cctype>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A link is saved through, so the file it leads to must be named for the same container:
// .st bytes under a .msa name would be a broken image.
void refuseLinkToAnotherContainer(const fs::path &target)
{
    std::error_code error;
    if (!fs::is_symlink(target, error))
        return;
    const fs::path file = fs::weakly_canonical(target, error);
    if (error)
        throw host::HostError(target,
                              "Not converted: " + host::quoted(target) +
                                  " is a link that cannot be followed: " + error.message());
    if (detectDiskImageFormat(file) != detectDiskImageFormat(target) ||
        isGzipped(file) != isGzipped(target))
        throw host::HostError(target, "Not converted: " + host::quoted(target) + " leads to " +
                                          host::quoted(file) + ", named for another container");
}

void convert(const fs::path &source, const std::optional<std::string> &member,
             std::optional<int> partition, const fs::path &target, bool force)
{
    refuseToReplace(target, force);
    refuseLinkToAnotherContainer(target);
    writeDiskImage(*ImageFile::load(source, member, partition), target);
}

// The container named by --format.
std::optional<DiskImageFormat> chosenFormat(const CommandLine &line)
{
    const auto name = line.value("--format");
    if (!name)
        return std::nullopt;
    std::vector<std::string> names;
    for (const DiskImageFormat format : writableDiskImageFormats()) {
        if (fileExtension(format) == *name)
            return format;
        names.emplace_back(fileExtension(format));
    }
    throw UsageError("--format must be " + listed(names, " or ") + ", not " + *name);
}

// Without a chosen container .msa sources become .st and the others .msa.
std::string_view targetExtension(std::optional<DiskImageFormat> chosen, const fs::path &source)
{
    if (chosen)
        return fileExtension(*chosen);
    return detectDiskImageFormat(source) == DiskImageFormat::msa
               ? fileExtension(DiskImageFormat::st)
               : fileExtension(DiskImageFormat::msa);
}

// "game.st.gz" becomes "game.msa.gz": the container changes, the gzip wrapping stays.
fs::path targetName(const fs::path &source, std::string_view extension)
{
    const fs::path name = source.filename();
    if (!isGzipped(name))
        return fs::path(name).replace_extension(extension);
    return name.stem().replace_extension(extension) += ".gz";
}

// FAT, as on memory cards, takes "a.msa" and "A.MSA" for one name. Asked of the folder with a
// file of its own; where none can be made, nothing will be written there anyway.
bool ignoresCase(const fs::path &folder)
{
    try {
        const host::FileDescriptor folderFd(
            ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), folder);
        if (!folderFd.isOpen())
            return false;
        const host::TemporaryFile probe(folderFd.get(), folder, "case", folder / "case");
        std::string otherCase = probe.name();
        for (char &c : otherCase)
            c = std::islower(static_cast<unsigned char>(c)) ? char(std::toupper(c))
                                                            : char(std::tolower(c));
        struct stat info;
        return ::fstatat(folderFd.get(), otherCase.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    } catch (const host::HostError &) {
        return false;
    }
}

// Where a file's bytes lie: names of one file, through links or hard links, are one place;
// so are names that differ only in case in a folder that ignores it.
std::string whereItLies(const fs::path &path, bool caseIgnored = false)
{
    struct stat info;
    if (::stat(path.c_str(), &info) == 0)
        return "file " + std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino);
    // A link that cannot be followed (a loop) is a place of its own; reading or writing it
    // fails later, for that item alone.
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path), error);
    if (error)
        resolved = fs::absolute(path).lexically_normal();
    const std::string where = resolved.string();
    return "path " + (caseIgnored ? asciiLowerCase(where) : where);
}

// Each source's file in the folder. Refused, named, before anything is converted: a source
// that would write the file an earlier one writes, and one that would replace another source,
// which may be read at the same time.
int convertInto(const CommandLine &line, const fs::path &folder, Console &console)
{
    const std::vector<std::string> &sources = line.positionals();
    const auto chosen = chosenFormat(line);
    host::createDirectories(folder);
    const bool caseIgnored = ignoresCase(folder);
    std::map<std::string, std::string> sourceAt;
    for (const std::string &source : sources)
        sourceAt.emplace(whereItLies(source), source);
    std::vector<fs::path> targets;
    std::vector<std::string> refusals(sources.size());
    std::map<std::string, std::string> claimed; // each target by where it lies, with its source
    for (std::size_t i = 0; i < sources.size(); ++i) {
        fs::path target = folder / targetName(sources[i], targetExtension(chosen, sources[i]));
        const std::string at = whereItLies(target, caseIgnored);
        const auto [first, fresh] = claimed.emplace(at, sources[i]);
        const auto source = sourceAt.find(at);
        if (!fresh)
            refusals[i] = "Not converted: " + host::quoted(sources[i]) + " would write " +
                          host::quoted(target) + ", as " + host::quoted(first->second) + " does";
        else if (source != sourceAt.end() && at != whereItLies(sources[i]))
            refusals[i] = "Not converted: " + host::quoted(sources[i]) + " would replace " +
                          host::quoted(source->second) + ", another source";
        targets.push_back(std::move(target));
    }
    const bool force = line.has("--force");
    return batchrun::run(sources, line, console, [&](std::size_t i, Console &) {
        if (!refusals[i].empty())
            throw host::HostError(sources[i], refusals[i]);
        convert(sources[i], line.value("--member"), partitionNumber(line), targets[i], force);
        return kExitSuccess;
    });
}

int run(const CommandLine &line, Console &console)
{
    const std::vector<std::string> &args = line.positionals();
    if (const auto folder = line.value("--to")) {
        if (folder->empty())
            throw UsageError("--to needs a folder");
        return convertInto(line, *folder, console);
    }
    if (line.has("--format"))
        throw UsageError("--format goes with --to");
    if (args.size() != 2)
        throw UsageError(args.size() < 2 ? "missing arguments" : "too many arguments");
    const fs::path target = args[1];
    imagecontainer::writableFormat(target);
    convert(args[0], line.value("--member"), partitionNumber(line), target, line.has("--force"));
    return kExitSuccess;
}

} // namespace

Command convertCommand()
{
    return {"convert",
            "(SRC DEST | SRC... --to DIR [--format st|msa] [-j N] [-q]) [--force]",
            "Writes the sectors of SRC (any readable image) into DEST, whose extension\n"
            "chooses the container (" +
                imagecontainer::extensionList(false, " or ") +
                "). The volume is not looked at.\n"
                "With --to, each SRC goes into DIR (created when missing) under its own name\n"
                "with the new extension (a gzip'd one stays gzip'd); a source that cannot be\n"
                "converted is named on stderr while the others go on, and so is a second\n"
                "source that would write the same file as an earlier one.\n"
                "  --to DIR           the folder the converted images go into\n"
                "  --format st|msa    their container (default: .st for .msa sources, .msa for\n"
                "                     the others)\n" +
                batchrun::optionsHelp() +
                "  -f, --force        replace an existing DEST, or existing files in DIR\n" +
                memberOptionHelp(),
            batchrun::options({{"--to", "", true},
                               {"--format", "", true},
                               {"--force", "-f", false},
                               kMemberOption,
                               kPartitionOption}),
            1,
            Command::kAny,
            run};
}
