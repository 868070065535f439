// Loads arbitrary bytes as a .st file: every input gives an image or a DiskImageError,
// never a crash, and a loaded image can be
// written back or refused cleanly.
#include "image/diskimage.h"
#include "image/diskimageerror.h"
#include "image/diskimageformat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        auto image = loadDiskImageFromData("fuzz.st", Bytes(data, data + size));
        (void)image->containerBytes();
        (void)image->rawData();
    } catch (const DiskImageError &) {
    }
    return 0;
}
