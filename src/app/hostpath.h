#pragma once

#include <QString>
#include <filesystem>

// Conversions between Qt's path text and the core's paths, in the file system's encoding.
std::filesystem::path toStdPath(const QString &path);
QString toQString(const std::filesystem::path &path);
// The path's last component.
QString lastPathComponent(const QString &path);
// The extension as written: everything after the last "." of the last component.
QString pathExtension(const QString &path);
