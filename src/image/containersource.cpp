/*
 * ofFile takes the file's size once and reads ranges on demand; ofBytes copies ranges out of a
 * view in memory.
 */
#include "image/containersource.h"

#include "host/hostfilesystem.h"

#include <algorithm>

ContainerSource ContainerSource::ofFile(const std::filesystem::path &filePath)
{
    return {host::fileSize(filePath), [filePath](std::uint64_t offset, std::size_t count) {
                return host::readFileRange(filePath, offset, count);
            }};
}

ContainerSource ContainerSource::ofBytes(ByteView data)
{
    return {data.size(), [data](std::uint64_t offset, std::size_t count) {
                // Both ends are clamped: an offset past the end gives no bytes, and a count past
                // it is cut to what remains.
                const std::size_t from = std::min<std::uint64_t>(offset, data.size());
                const std::size_t n = std::min(count, data.size() - from);
                return Bytes(data.begin() + std::ptrdiff_t(from),
                             data.begin() + std::ptrdiff_t(from + n));
            }};
}
