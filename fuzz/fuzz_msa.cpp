/*
 * Hands the fuzzer's bytes, unchanged, to the shared container check as an MSA file.
 */
#include "fuzzcontainer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzzContainer("fuzz.msa", data, size);
}
