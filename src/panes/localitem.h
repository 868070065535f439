#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

// One listed host file, folder or volume. Every listing makes new ids; two items are the same
// item exactly when their ids are equal.
struct LocalItem
{
    QUuid id = QUuid::createUuid();
    QString path; // absolute
    QString name; // the host's display name
    bool isDirectory = false;
    qint64 fileSize = 0;
    QDateTime modifiedDate;

    // Empty for folders; "1023 B", "1.0 KB", "1024.0 KB", "1.0 MB".
    QString sizeString() const;
    // "dd.MM.yy HH:mm" in local time.
    QString dateString() const;
    // The freedesktop icon name of the row.
    QString iconName() const;

    bool operator==(const LocalItem &other) const { return id == other.id; }
};
