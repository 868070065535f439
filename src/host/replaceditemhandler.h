#pragma once

#include <filesystem>
#include <functional>

namespace host {

// Called with an existing item on the host just before a finished new item takes its name, to
// move the old one out of the way (to the desktop Trash, for one) or throw to keep it. While
// none is set, the old item is deleted: a file by the rename that replaces it, a folder once
// the new item has its name.
using ReplacedItemHandler = std::function<void(const std::filesystem::path &oldItem)>;

// For the whole process; returns the handler set before.
ReplacedItemHandler setReplacedItemHandler(ReplacedItemHandler handler);
const ReplacedItemHandler &replacedItemHandler();

} // namespace host
