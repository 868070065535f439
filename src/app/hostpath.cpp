/*
 * Converts paths between QString and std::filesystem::path through Qt's file name encoding, and
 * splits out a path's last component and its extension.
 */
#include "app/hostpath.h"

#include <QFile>
#include <QFileInfo>

std::filesystem::path toStdPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString toQString(const std::filesystem::path &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

QString lastPathComponent(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString pathExtension(const QString &path)
{
    const QString name = lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "disk.st.gz" gives "gz"; "README" gives an empty string.
    return dot < 0 ? QString() : name.mid(dot + 1);
}
