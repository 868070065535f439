/*
 * Loads libarchive at run time with dlopen and fills an ArchiveLibrary with the addresses of the
 * functions it needs. instance keeps one such table for the whole process, built on its first
 * successful call. Every failure, whether a missing library or a missing function, becomes a
 * DiskImageError::ioError naming the library.
 */
#include "image/archivelibrary.h"

#include "image/diskimageerror.h"

#include <dlfcn.h>
#include <string>

namespace {

[[noreturn]] void refuse(const char *soname, const std::string &why)
{
    throw DiskImageError::ioError(std::string("Archives cannot be read without ") + soname +
                                  " (Debian package libarchive13): " + why);
}

template <typename Function>
void bind(Function &function, void *handle, const char *soname, const char *symbol)
{
    // Any one missing symbol refuses the whole library, so every pointer in a returned
    // ArchiveLibrary is set.
    void *address = ::dlsym(handle, symbol);
    if (!address)
        refuse(soname, std::string("it has no ") + symbol);
    function = reinterpret_cast<Function>(address);
}

} // namespace

ArchiveLibrary ArchiveLibrary::load(const char *soname)
{
    // Never closed: the process keeps the functions it took from the library.
    void *handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = ::dlerror();
        refuse(soname, why ? why : "unknown error");
    }
    ArchiveLibrary library;
    bind(library.readNew, handle, soname, "archive_read_new");
    bind(library.readFree, handle, soname, "archive_read_free");
    bind(library.readSupportFormatZip, handle, soname, "archive_read_support_format_zip");
    bind(library.readSupportFormatLha, handle, soname, "archive_read_support_format_lha");
    bind(library.readOpenMemory, handle, soname, "archive_read_open_memory");
    bind(library.readNextHeader, handle, soname, "archive_read_next_header");
    bind(library.readData, handle, soname, "archive_read_data");
    bind(library.errorString, handle, soname, "archive_error_string");
    bind(library.entryFiletype, handle, soname, "archive_entry_filetype");
    bind(library.entryPathname, handle, soname, "archive_entry_pathname");
    bind(library.entryPathnameUtf8, handle, soname, "archive_entry_pathname_utf8");
    bind(library.entryIsEncrypted, handle, soname, "archive_entry_is_encrypted");
    bind(library.entryMtimeIsSet, handle, soname, "archive_entry_mtime_is_set");
    bind(library.entryMtime, handle, soname, "archive_entry_mtime");
    return library;
}

const ArchiveLibrary &ArchiveLibrary::instance()
{
    // A failed load throws out of the initialisation, which the next call tries again.
    static const ArchiveLibrary library = load(kSoname);
    return library;
}
