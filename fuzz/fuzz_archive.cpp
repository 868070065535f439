#include "fuzzcontainer.h"
#include "image/archivemembers.h"

// The first byte picks the kind of file; the rest is its content. Gzip'd containers and both
// archive formats must refuse any damage cleanly, whatever the members claim about themselves.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char *const names[] = {"fuzz.st.gz", "fuzz.msa.gz", "fuzz.zip", "fuzz.lzh"};
    const char *name = names[data[0] % 4];
    const ByteView file(data + 1, size - 1);
    const auto format = detectDiskImageFormat(name);
    if (format && isArchive(*format)) {
        try {
            (void)archivemembers::diskImageNames(file, *format);
        } catch (const DiskImageError &) {
        }
        try {
            // A disk's worth, as a disk made from an archive's tree reads it.
            (void)archivemembers::allMembers(file, *format, 1440 * 1024);
        } catch (const DiskImageError &) {
        }
    }
    return fuzzContainer(name, data + 1, size - 1);
}
