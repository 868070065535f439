#pragma once

#include <QWidget>

class DiskPaneViewModel;
class ElidedLabel;
class LocalPaneViewModel;
class QLabel;

// The window's bottom line: the local folder shown, the image's summary and the version.
class StatusBarView : public QWidget
{
    Q_OBJECT

public:
    StatusBarView(LocalPaneViewModel &local, DiskPaneViewModel &disk, QWidget *parent = nullptr);

    ElidedLabel *localPath() const { return m_localPath; }
    ElidedLabel *diskInfo() const { return m_diskInfo; }
    QLabel *version() const { return m_version; }

private:
    QWidget *labelled(const QString &icon, ElidedLabel *label);

    ElidedLabel *m_localPath;
    ElidedLabel *m_diskInfo;
    QLabel *m_version;
};
