/*
 * Reads .zip and .lzh archives held in memory through libarchive, one forward pass at a time with
 * Reader. allMembers reads every member for building a disk from the tree, and diskImageNames
 * lists the regular files whose names are disk images. extractDiskImage runs one pass to list
 * those names, lets findDiskImage choose one, then runs a second pass on a fresh Reader to read
 * its bytes. Each pass counts members against kMaxMembers and turns every libarchive error into
 * DiskImageError::invalidFormat.
 */
#include "image/archivemembers.h"

#include "base/asciicase.h"
#include "image/diskimageerror.h"

#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <new>
#include <utility>

namespace archivemembers {

namespace {

[[noreturn]] void refuse(const std::string &why)
{
    throw DiskImageError::invalidFormat(why);
}

std::string quoted(const std::string &name)
{
    return "'" + name + "'";
}

std::string listed(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::string fileName(const std::string &path)
{
    // Both slash kinds end a folder name, so "GAMES\DISK.ST" and "GAMES/DISK.ST" both give
    // "DISK.ST".
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isDiskImageName(const std::string &path)
{
    const auto format = detectDiskImageFormat(path);
    // Archives and gzipped files are left out, so they never count as disk images here.
    return format && !isArchive(*format) && !isGzipped(path);
}

// One pass over the members of an archive in memory.
class Reader
{
public:
    Reader(ByteView archive, DiskImageFormat kind) : m_archive(archive_read_new())
    {
        // A null handle from libarchive is treated as running out of memory.
        if (!m_archive)
            throw std::bad_alloc();
        m_kindName = std::string(fileExtension(kind));
        // Upper-cases the extension for messages by shifting each letter, as in "The ZIP archive
        // ...".
        for (char &c : m_kindName)
            c = char(c - 'a' + 'A');
        // Only one format is enabled: zip for DiskImageFormat::zip, and lha for any other kind.
        if (kind == DiskImageFormat::zip)
            archive_read_support_format_zip(m_archive.get());
        else
            archive_read_support_format_lha(m_archive.get());
        if (archive_read_open_memory(m_archive.get(), archive.data(), archive.size()) !=
            ARCHIVE_OK)
            refuseArchive();
    }

    // The next member, or null at the end.
    archive_entry *next()
    {
        archive_entry *entry = nullptr;
        const int result = archive_read_next_header(m_archive.get(), &entry);
        if (result == ARCHIVE_EOF)
            return nullptr;
        // Warnings pass; only results worse than ARCHIVE_WARN, failures and fatal errors, stop the
        // read.
        if (result < ARCHIVE_WARN)
            refuseArchive();
        // Counted after the header is read, so the member past kMaxMembers is refused before it is
        // returned.
        if (++m_members > kMaxMembers)
            refuse("The " + m_kindName + " archive has more than " + std::to_string(kMaxMembers) +
                   " members");
        return entry;
    }

    // The next member that is a regular file with a disk image's name, or null at the end.
    archive_entry *nextDiskImage()
    {
        while (archive_entry *entry = next())
            if (archive_entry_filetype(entry) == AE_IFREG && isDiskImageName(pathOf(entry)))
                return entry;
        return nullptr;
    }

    static std::string pathOf(archive_entry *entry)
    {
        const char *path = archive_entry_pathname(entry);
        if (!path)
            path = archive_entry_pathname_utf8(entry);
        return path ? path : "";
    }

    Bytes readData(const std::string &name, std::uint64_t limit)
    {
        Bytes data;
        if (!readDataUpTo(name, limit, data))
            refuse(quoted(name) + " in the archive unpacks to more than " +
                   std::to_string(limit >> 20) + " MiB");
        return data;
    }

    // Appends the current member's bytes to data; false as soon as data would outgrow limit.
    bool readDataUpTo(const std::string &name, std::uint64_t limit, Bytes &data)
    {
        // A 64 KiB buffer on the stack. Each chunk is checked before it is appended, so data never
        // grows past limit, and on false it keeps what was read so far.
        std::uint8_t chunk[64 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(m_archive.get(), chunk, sizeof chunk);
            if (n == 0)
                return true;
            if (n < 0)
                refuse(quoted(name) + " in the archive cannot be read: " + errorText());
            if (data.size() + std::size_t(n) > limit)
                return false;
            data.insert(data.end(), chunk, chunk + n);
        }
    }

private:
    struct Free
    {
        void operator()(archive *a) const { archive_read_free(a); }
    };

    std::string errorText() const
    {
        const char *text = archive_error_string(m_archive.get());
        return text ? text : "unknown error";
    }

    [[noreturn]] void refuseArchive() const
    {
        refuse("The " + m_kindName + " archive cannot be read: " + errorText());
    }

    std::unique_ptr<archive, Free> m_archive;
    std::string m_kindName;
    std::size_t m_members = 0;
};

// The position among the disk images of the one called name.
std::size_t findDiskImage(const std::vector<std::string> &names,
                          const std::optional<std::string> &name)
{
    if (names.empty())
        refuse("The archive holds no disk image (.st, .msa, .dim or .ahd)");
    if (!name) {
        if (names.size() > 1)
            refuse("The archive holds several disk images; choose one of " + listed(names));
        return 0;
    }
    // A whole-path match in any ASCII case is taken first; only without one is the file name
    // tried, and that match must be unique. With "A/GAME.ST" and "b/game.st", the name "B/GAME.ST"
    // picks index 1, while "game.st" is refused as ambiguous.
    const std::string wanted = asciiLowerCase(*name);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (asciiLowerCase(names[i]) == wanted)
            return i;
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (asciiLowerCase(fileName(names[i])) != wanted)
            continue;
        if (found)
            refuse("The archive holds several disk images named " + quoted(*name) +
                   "; give the whole path: " + listed(names));
        found = i;
    }
    if (!found)
        refuse("The archive holds no disk image named " + quoted(*name) + "; it holds " +
               listed(names));
    return *found;
}

} // namespace

std::vector<ArchivedItem> allMembers(ByteView archive, DiskImageFormat kind,
                                     std::uint64_t totalLimit)
{
    Reader reader(archive, kind);
    std::vector<ArchivedItem> items;
    std::uint64_t total = 0;
    while (archive_entry *entry = reader.next()) {
        ArchivedItem item;
        item.path = Reader::pathOf(entry);
        // modified stays empty when the archive records no time.
        if (archive_entry_mtime_is_set(entry))
            item.modified = archive_entry_mtime(entry);
        switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
            if (archive_entry_is_encrypted(entry))
                refuse(quoted(std::as_const(item.path)) + " in the archive is encrypted");
            // The budget shrinks by what earlier files took; total never exceeds totalLimit, since
            // a file that would pass it stops the read.
            if (!reader.readDataUpTo(item.path, totalLimit - total, item.data))
                refuse("The archive unpacks to more than " + std::to_string(totalLimit / 1024) +
                       " KB");
            total += item.data.size();
            break;
        case AE_IFDIR:
            item.kind = ArchivedItem::Kind::folder;
            break;
        case AE_IFLNK:
            item.kind = ArchivedItem::Kind::link;
            break;
        default:
            // Devices, pipes and any other type keep no data.
            item.kind = ArchivedItem::Kind::special;
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<std::string> diskImageNames(ByteView archive, DiskImageFormat kind)
{
    Reader reader(archive, kind);
    std::vector<std::string> names;
    while (archive_entry *entry = reader.nextDiskImage())
        names.push_back(Reader::pathOf(entry));
    return names;
}

Member extractDiskImage(ByteView archive, DiskImageFormat kind,
                        const std::optional<std::string> &name, std::uint64_t limit)
{
    // The first pass gives the names for choosing. The second walks to the wanted-th disk image
    // again, relying on both passes seeing the members in the same order.
    const std::vector<std::string> names = diskImageNames(archive, kind);
    const std::size_t wanted = findDiskImage(names, name);
    Reader reader(archive, kind);
    for (std::size_t i = 0;; ++i) {
        archive_entry *entry = reader.nextDiskImage();
        if (!entry)
            programError("archive member vanished between two passes");
        if (i < wanted)
            continue;
        // The name from the first pass is reported, not the entry's path, and encryption is
        // checked only on the member chosen.
        const std::string &found = names[wanted];
        if (archive_entry_is_encrypted(entry))
            refuse(quoted(found) + " in the archive is encrypted");
        return {found, reader.readData(found, limit)};
    }
}

} // namespace archivemembers
