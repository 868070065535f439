/*
 * Holds every sector of an image in one buffer, where sector n starts at n times the sector size,
 * and saves it back to disk. readSector and writeSector are the only paths to single sectors;
 * rawData and writeAll go through them, so overrides and an attached journal see each sector. A
 * write notes the overwritten bytes in the journal, clears the sector's missing flag and marks the
 * image modified. save chooses gzip or the container's own writeContainer by the file name, and it
 * updates the source path, stamp, format and modified flag only after the write has returned.
 */
#include "image/diskimage.h"

#include "host/hostfilesystem.h"
#include "image/diskimageerror.h"
#include "image/gzipcodec.h"
#include "image/sectorjournal.h"

#include <algorithm>

DiskImage::DiskImage(DiskGeometry geometry, Bytes raw, DiskImageFormat format)
    : m_geometry(geometry), m_raw(std::move(raw)), m_format(format)
{
    // The buffer may be longer than the geometry but never shorter. isAllocatable is checked
    // first, so totalBytes() cannot overflow before it is compared. The partition cap lets a
    // hard-disk partition through.
    if (!isAllocatable(m_geometry, kMaxPartitionBytes) ||
        m_raw.size() < std::size_t(m_geometry.totalBytes()))
        programError("image buffer does not cover its geometry");
}

void DiskImage::requireSector(std::int64_t n) const
{
    // Valid numbers run from 0 to totalSectors() - 1: with 80 tracks, 2 sides and 9 sectors there
    // are 1440 sectors, so 1440 throws.
    if (n < 0 || n >= m_geometry.totalSectors())
        throw DiskImageError::sectorOutOfRange(n);
}

Bytes DiskImage::readSector(std::int64_t n) const
{
    requireSector(n);
    const auto size = std::size_t(m_geometry.bytesPerSector);
    // Sector 10 of 512-byte sectors starts at byte 5120.
    const auto begin = m_raw.begin() + std::ptrdiff_t(std::size_t(n) * size);
    return Bytes(begin, begin + std::ptrdiff_t(size));
}

void DiskImage::writeSector(std::int64_t n, ByteView data)
{
    requireSector(n);
    if (data.size() != std::size_t(m_geometry.bytesPerSector))
        programError("writeSector needs exactly one sector");
    // data.size() equals the sector size here because of the check above, so this is the sector's
    // offset.
    const auto offset = std::size_t(n) * data.size();
    // The journal must get the old contents before the copy below replaces them.
    if (m_journal)
        m_journal->noteOverwrite(n, ByteView(m_raw).subspan(offset, data.size()));
    std::copy(data.begin(), data.end(), m_raw.begin() + std::ptrdiff_t(offset));
    // An empty m_missing means the file held every sector. Otherwise the sector now holds written
    // data and stops reading as missing.
    if (!m_missing.empty())
        m_missing[std::size_t(n)] = false;
    m_modified = true;
}

bool DiskImage::isSectorMissing(std::int64_t n) const
{
    // Out-of-range numbers report false instead of throwing, and so does every sector when
    // m_missing is empty.
    return n >= 0 && std::size_t(n) < m_missing.size() && m_missing[std::size_t(n)];
}

void DiskImage::markMissingFrom(std::int64_t firstMissing)
{
    const std::int64_t total = m_geometry.totalSectors();
    // m_missing stays empty when nothing is missing.
    if (firstMissing >= total)
        return;
    m_missing.assign(std::size_t(total), false);
    // A negative firstMissing marks every sector. With 1440 sectors and firstMissing 1400, the
    // last 40 are marked.
    std::fill(m_missing.begin() + std::ptrdiff_t(std::max<std::int64_t>(firstMissing, 0)),
              m_missing.end(), true);
}

namespace {

// Whatever fails while a container is produced or written reaches the caller as an ioError
// that names the file. Refusals before anything was written pass unchanged: they say what the
// user must do about them.
template <typename Write>
auto reportingIOErrors(const std::filesystem::path &filePath, const Write &write)
{
    try {
        return write();
    } catch (const host::HostError &e) {
        if (e.reason() == host::HostErrorReason::readOnly ||
            e.reason() == host::HostErrorReason::inUse ||
            e.reason() == host::HostErrorReason::changedOnDisk)
            throw;
        // Any other host failure, and below any other exception, becomes an ioError that names the
        // file.
        throw DiskImageError::cannotSave(filePath, e);
    } catch (const std::exception &e) {
        throw DiskImageError::cannotSave(filePath, e);
    }
}

} // namespace

void DiskImage::save(const std::filesystem::path &filePath)
{
    // The stamp check applies only to a write back to the file that was read; saving under another
    // name replaces whatever is there.
    const bool backToSource = !m_sourcePath.empty() && filePath == m_sourcePath;
    const auto unchangedSince = backToSource ? m_sourceStamp : std::nullopt;
    // The stamp of the file just written becomes the source stamp, so the next save back is
    // checked against it.
    m_sourceStamp = reportingIOErrors(filePath, [&] {
        if (isGzipped(filePath))
            return host::writeFileAtomically(filePath, gzipcodec::pack(containerBytes()),
                                             unchangedSince);
        return writeContainer(filePath, unchangedSince);
    });
    // These run only if the write returned; a thrown error leaves path, format and modified flag
    // as they were.
    m_sourcePath = filePath;
    m_format = containerFormat();
    m_modified = false;
}

host::FileStamp DiskImage::saveContainerBytes(const std::filesystem::path &filePath,
                                              ByteView bytes)
{
    return reportingIOErrors(filePath, [&] {
        // No stamp is passed, so the target is replaced whatever it holds.
        if (isGzipped(filePath))
            return host::writeFileAtomically(filePath, gzipcodec::pack(bytes));
        return host::writeFileAtomically(filePath, bytes);
    });
}

host::FileStamp
DiskImage::writeContainer(const std::filesystem::path &filePath,
                          const std::optional<host::FileStamp> &unchangedSince) const
{
    return host::writeFileAtomically(filePath, containerBytes(), unchangedSince);
}

ByteView DiskImage::sectorData() const
{
    // The buffer may run past totalBytes, so the view is cut to the geometry's size.
    return ByteView(m_raw).first(std::size_t(m_geometry.totalBytes()));
}

Bytes DiskImage::rawData() const
{
    Bytes data;
    data.reserve(std::size_t(m_geometry.totalBytes()));
    // Each sector goes through readSector, so an override sees every read.
    for (std::int64_t n = 0; n < m_geometry.totalSectors(); ++n) {
        const Bytes sector = readSector(n);
        data.insert(data.end(), sector.begin(), sector.end());
    }
    return data;
}

void DiskImage::writeAll(ByteView data)
{
    if (data.size() < std::size_t(m_geometry.totalBytes()))
        programError("writeAll needs the whole image");
    const auto size = std::size_t(m_geometry.bytesPerSector);
    // Each sector goes through writeSector, so the journal records it and its missing flag clears;
    // the image ends modified even if data is unchanged.
    for (std::int64_t n = 0; n < m_geometry.totalSectors(); ++n)
        writeSector(n, data.subspan(std::size_t(n) * size, size));
}
