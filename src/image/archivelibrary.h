#pragma once

#include <archive.h>
#include <archive_entry.h>

// The functions of libarchive that reading archive members needs, loaded on first use: the
// library and the many it pulls in cost every start of the tool several milliseconds, and
// only the opening of a .zip or .lzh needs them.
class ArchiveLibrary
{
public:
    // Debian's runtime package (libarchive13) installs this name.
    static constexpr const char *kSoname = "libarchive.so.13";

    // The library under kSoname, loaded at the first call that finds it. Where it cannot be
    // loaded, a DiskImageError::ioError says what is missing.
    static const ArchiveLibrary &instance();
    // The library under soname, kept loaded for the rest of the process.
    static ArchiveLibrary load(const char *soname);

    decltype(&::archive_read_new) readNew;
    decltype(&::archive_read_free) readFree;
    decltype(&::archive_read_support_format_zip) readSupportFormatZip;
    decltype(&::archive_read_support_format_lha) readSupportFormatLha;
    decltype(&::archive_read_open_memory) readOpenMemory;
    decltype(&::archive_read_next_header) readNextHeader;
    decltype(&::archive_read_data) readData;
    decltype(&::archive_error_string) errorString;
    decltype(&::archive_entry_filetype) entryFiletype;
    decltype(&::archive_entry_pathname) entryPathname;
    decltype(&::archive_entry_pathname_utf8) entryPathnameUtf8;
    decltype(&::archive_entry_is_encrypted) entryIsEncrypted;
    decltype(&::archive_entry_mtime_is_set) entryMtimeIsSet;
    decltype(&::archive_entry_mtime) entryMtime;
};
