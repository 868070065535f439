#pragma once

#include <filesystem>
#include <string>
#include <vector>

// dosfstools: fsck.fat checks a volume, mkfs.fat makes one.
bool dosfstoolsInstalled();

// fsck.fat's read-only verdict on an image file: the lines that report damage, none for a
// clean volume. Its remarks about the label field, which Atari boot sectors do not have, are
// not damage.
std::vector<std::string> fsckProblems(const std::filesystem::path &image);
