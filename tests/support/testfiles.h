#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Whole files on the host, for setting up and checking tests. Each throws when the file cannot
// be read or written; writing makes the folders above the file first.
std::vector<std::uint8_t> readFileBytes(const std::filesystem::path &file);
void writeFileBytes(const std::filesystem::path &file, const std::vector<std::uint8_t> &data);
std::string readFileText(const std::filesystem::path &file);
void writeFileText(const std::filesystem::path &file, const std::string &text);

// Every path below the folder, relative and sorted; folders end in "/", links to folders do
// not (they are listed, not followed).
std::vector<std::string> treeOf(const std::filesystem::path &folder);
