/*
 * Reads and writes MSA files. A file is a ten-byte header of big-endian words (magic, sectors per
 * track, sides minus one, first track, last track), then, per track and side, a length word and
 * either the raw track or its run-length code. decode validates the header through
 * requireMSAGeometry, starts from a buffer of 0xE5 and places each stored track in it. It then may
 * trim or extend the track count from the boot sector. encode writes every track from track 0 and
 * compresses a track only when that makes it shorter.
 */
#include "image/msadiskimage.h"

#include "image/diskimageerror.h"
#include "image/rlecodec.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::size_t kHeaderSize = 10;
constexpr std::uint16_t kMagic = 0x0E0F;
constexpr std::int64_t kSectorSize = 512;
constexpr std::int64_t kMaxWord = 0xFFFF;

std::string trackAndSide(std::int64_t track, std::int64_t side)
{
    return " at track " + std::to_string(track) + " side " + std::to_string(side);
}

// Every field must fit the header's 16-bit words and read back as the same geometry.
const DiskGeometry &requireMSAGeometry(const DiskGeometry &g)
{
    auto refuse = [](const std::string &text) { throw DiskImageError::invalidFormat(text); };
    if (g.bytesPerSector != kSectorSize)
        refuse("MSA files hold only 512-byte sectors, not " + std::to_string(g.bytesPerSector) +
               "-byte sectors");
    if (g.sides != 1 && g.sides != 2)
        refuse("MSA files hold 1 or 2 sides, not " + std::to_string(g.sides));
    if (g.sectorsPerTrack < 1 || g.sectorsPerTrack > kMaxWord)
        refuse("MSA files hold 1 to 65535 sectors per track, not " +
               std::to_string(g.sectorsPerTrack));
    // Tracks are stored as tracks - 1, so 65536 still fits the last-track word.
    if (g.tracks < 1 || g.tracks > kMaxWord + 1)
        refuse("MSA files hold 1 to 65536 tracks, not " + std::to_string(g.tracks));
    requireAllocatable(g);
    return g;
}

Bytes blankBuffer(const DiskGeometry &geometry)
{
    // The geometry is checked before the buffer is allocated, so a header asking for an oversized
    // disk is refused instead.
    return Bytes(std::size_t(requireMSAGeometry(geometry).totalBytes()), 0xE5);
}

std::size_t trackOffset(const DiskGeometry &g, std::int64_t track, std::int64_t side)
{
    // Sides alternate within each track. With 2 sides and 9 sectors, track 1 side 1 starts at
    // (1*2+1)*9*512 = 13 824.
    return std::size_t((track * g.sides + side) * g.sectorsPerTrack * g.bytesPerSector);
}

} // namespace

MSADiskImage::MSADiskImage(DiskGeometry geometry) : MSADiskImage(geometry, blankBuffer(geometry))
{
}

MSADiskImage::MSADiskImage(DiskGeometry geometry, Bytes raw)
    : DiskImage(geometry, std::move(raw), DiskImageFormat::msa)
{
}

std::unique_ptr<MSADiskImage> MSADiskImage::decode(ByteView file)
{
    if (file.size() < kHeaderSize)
        throw DiskImageError::invalidFormat("File too small for MSA header");
    if (readUInt16BE(file, 0) != kMagic)
        throw DiskImageError::invalidFormat("MSA magic number mismatch");
    const std::int64_t sectorsPerTrack = readUInt16BE(file, 2);
    const std::int64_t sides = readUInt16BE(file, 4) + 1;
    const std::int64_t firstTrack = readUInt16BE(file, 6);
    const std::int64_t lastTrack = readUInt16BE(file, 8);
    if (lastTrack < firstTrack)
        throw DiskImageError::invalidFormat("MSA last track " + std::to_string(lastTrack) +
                                            " is before first track " +
                                            std::to_string(firstTrack));
    // Tracks before firstTrack are still part of the geometry and stay 0xE5.
    const DiskGeometry stored{lastTrack + 1, sides, sectorsPerTrack, kSectorSize};
    Bytes raw = blankBuffer(stored);

    const auto trackSize = std::size_t(sectorsPerTrack * kSectorSize);
    std::size_t position = kHeaderSize;
    for (std::int64_t track = firstTrack; track <= lastTrack; ++track) {
        for (std::int64_t side = 0; side < sides; ++side) {
            // position never passes file.size(), so the subtraction cannot wrap.
            if (file.size() - position < 2)
                throw DiskImageError::invalidFormat("Unexpected end of MSA file" +
                                                    trackAndSide(track, side));
            const std::size_t length = readUInt16BE(file, position);
            position += 2;
            if (file.size() - position < length)
                throw DiskImageError::invalidFormat("MSA track data truncated" +
                                                    trackAndSide(track, side));
            const ByteView data = file.subspan(position, length);
            position += length;
            const auto out = std::span(raw).subspan(trackOffset(stored, track, side), trackSize);
            // A record as long as the track is raw data. Any other length is run-length code,
            // which encode keeps strictly shorter.
            if (length == trackSize)
                std::copy(data.begin(), data.end(), out.begin());
            else
                rleDecompressInto(data, out);
        }
    }
    // Archivers may leave out the unused tracks at the end of a disk.
    DiskGeometry geometry = stored;
    // Only when track 0 is stored does the boot sector hold data from which to read a declared
    // track count.
    if (firstTrack == 0) {
        if (const auto declared = stored.withTracksDeclaredBy(raw)) {
            geometry = *declared;
            // Extra declared tracks read as unformatted 0xE5, and fewer declared tracks drop the
            // trailing ones.
            raw.resize(std::size_t(geometry.totalBytes()), 0xE5);
        }
    }
    // This uses new instead of make_unique, because the constructor taking bytes is private.
    std::unique_ptr<MSADiskImage> image(new MSADiskImage(geometry, std::move(raw)));
    image->m_firstStoredTrack = firstTrack;
    return image;
}

Bytes MSADiskImage::serialise() const
{
    return encode(geometry(), sectorData());
}

Bytes MSADiskImage::encode(const DiskGeometry &g, ByteView sectors)
{
    requireMSAGeometry(g);
    if (sectors.size() < std::size_t(g.totalBytes()))
        programError("MSA encoding needs every sector");
    const auto trackSize = std::size_t(g.sectorsPerTrack * g.bytesPerSector);
    // A stored track must be strictly shorter than the raw one and fit in its length word.
    const std::size_t codeLimit = std::min<std::size_t>(trackSize - 1, kMaxWord);
    Bytes file(kHeaderSize);
    // Room for every track stored raw; only the pages that records reach are ever touched.
    file.reserve(kHeaderSize + std::size_t(g.tracks * g.sides) * (2 + trackSize));
    writeUInt16BE(file, kMagic, 0);
    writeUInt16BE(file, std::uint16_t(g.sectorsPerTrack), 2);
    writeUInt16BE(file, std::uint16_t(g.sides - 1), 4);
    // The first stored track is always written as 0, so every track is stored, unformatted ones
    // included.
    writeUInt16BE(file, 0, 6);
    writeUInt16BE(file, std::uint16_t(g.tracks - 1), 8);
    Bytes code(codeLimit);
    for (std::int64_t track = 0; track < g.tracks; ++track) {
        for (std::int64_t side = 0; side < g.sides; ++side) {
            ByteView record = sectors.subspan(trackOffset(g, track, side), trackSize);
            // rleCompressInto gives no length when the code does not fit in code. The track is
            // then stored raw, which only a track of at most 65 535 bytes can be.
            if (const auto coded = rleCompressInto(record, code))
                record = ByteView(code).first(*coded);
            else if (trackSize > std::size_t(kMaxWord))
                throw DiskImageError::invalidFormat("MSA files cannot hold the data" +
                                                    trackAndSide(track, side));
            // The length word goes high byte first, as decode reads it with readUInt16BE.
            file.push_back(std::uint8_t(record.size() >> 8));
            file.push_back(std::uint8_t(record.size()));
            file.insert(file.end(), record.begin(), record.end());
        }
    }
    return file;
}
