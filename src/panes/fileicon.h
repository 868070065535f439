#pragma once

#include <QString>

// The freedesktop icon names of the rows of both panes.
namespace fileicon {

inline const QString folder = QStringLiteral("folder");

// The icon for a file by its extension, compared case-insensitively: the Atari's own kinds
// (programs, disk images, pictures and tunes of its formats) first, then the icon of the
// extension's MIME type ("text-plain", "image-png", "application-zip"), else a generic file.
QString forExtension(const QString &extension);

// The MIME type's generic icon ("image-x-generic" for "image-png"), for a theme that lacks the
// specific one; empty when the name is no MIME type's icon.
QString genericFor(const QString &iconName);

} // namespace fileicon
