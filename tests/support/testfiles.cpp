/*
 * Whole-file read and write helpers over std::fstream, plus a sorted listing of a folder tree; the
 * text and byte versions share writeFile and readFileBytes.
 */
#include "testfiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path &file, const char *data, std::size_t size)
{
    if (file.has_parent_path())
        fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(data, std::streamsize(size));
    // Checked after the write, so failing to open and failing to write both throw.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace

std::vector<std::uint8_t> readFileBytes(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const fs::path &file, const std::vector<std::uint8_t> &data)
{
    writeFile(file, reinterpret_cast<const char *>(data.data()), data.size());
}

std::string readFileText(const fs::path &file)
{
    const auto bytes = readFileBytes(file);
    return {bytes.begin(), bytes.end()};
}

void writeFileText(const fs::path &file, const std::string &text)
{
    writeFile(file, text.data(), text.size());
}

std::vector<std::string> treeOf(const fs::path &folder)
{
    std::vector<std::string> paths;
    for (const auto &item : fs::recursive_directory_iterator(folder))
        paths.push_back(fs::relative(item.path(), folder).string() +
                        (item.is_directory() && !item.is_symlink() ? "/" : ""));
    std::sort(paths.begin(), paths.end());
    return paths;
}
