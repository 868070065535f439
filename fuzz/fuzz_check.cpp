// Runs the consistency check over arbitrary volume bytes: it reads the sectors itself, so it
// meets damage the mount would refuse, and must report it without crashing or looping.
#include "fuzzvolume.h"
#include "gemdos/volumecheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (const auto image = fuzzVolume(data, size))
        for (const VolumeProblem &problem : checkVolume(*image))
            (void)problem.text();
    return 0;
}
