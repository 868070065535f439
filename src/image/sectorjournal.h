#pragma once

#include "image/sectorchange.h"

#include <cstdint>
#include <vector>

class DiskImage;

// Records what the writes to one image overwrite, from construction until finish(): the first
// write to a sector keeps its old contents. One journal at a time per image; it must not
// outlive the image.
class SectorJournal
{
public:
    explicit SectorJournal(DiskImage &image);
    ~SectorJournal();
    SectorJournal(const SectorJournal &) = delete;
    SectorJournal &operator=(const SectorJournal &) = delete;

    // Stops recording and returns the sectors that now differ from before, in the order they
    // were first written. Later writes are not recorded.
    SectorChange finish();

private:
    friend class DiskImage;
    // Called by the image before it overwrites sector n, whose contents are still current.
    void noteOverwrite(std::int64_t n, ByteView current);
    void detach();

    DiskImage *m_image;
    std::vector<bool> m_recorded;
    // The sectors first written, in order, and their contents before, back to back.
    std::vector<std::int64_t> m_numbers;
    Bytes m_before;
};
