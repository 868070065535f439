#pragma once

#include <QString>

// The freedesktop icon names of the rows of both panes.
namespace fileicon {

inline const QString folder = QStringLiteral("folder");

// The icon for a file by its extension, compared case-insensitively; a generic file icon for
// an extension without one of its own.
QString forExtension(const QString &extension);

} // namespace fileicon
