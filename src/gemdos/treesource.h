#pragma once

#include "base/bytes.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Where the tree of a new disk comes from: a host folder or an archive.
class TreeSource
{
public:
    enum class Kind
    {
        file,
        folder,
        skipped, // left out; the item's note says what it is
    };

    struct Item
    {
        std::string name;
        Kind kind = Kind::file;
        std::uint64_t size = 0; // of a file
        std::optional<std::chrono::sys_seconds> modified;
        // For a skipped item: "Skipped link to a folder: /home/me/games/loop".
        std::string note;
    };

    virtual ~TreeSource() = default;

    // The folder or the archive file, for messages.
    virtual const std::filesystem::path &location() const = 0;
    // The folder's name, or the archive's without its extension: what the disk is named after.
    virtual std::string name() const = 0;
    // The visible items of a folder given relative to the top (empty for the top), in any
    // order.
    virtual std::vector<Item> items(const std::filesystem::path &folder) const = 0;
    // A file's contents when it holds at most limit bytes, otherwise at least limit + 1 of
    // them.
    virtual Bytes read(const std::filesystem::path &file, std::uint64_t limit) const = 0;
};
