#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Points HOME and TMPDIR at fresh folders for as long as it lives, so that no test reads or
// writes the real ones.
class TemporaryHome
{
public:
    TemporaryHome() : m_savedHome(qgetenv("HOME")), m_savedTemp(qgetenv("TMPDIR"))
    {
        QDir().mkpath(path("home"));
        QDir().mkpath(path("tmp"));
        qputenv("HOME", QFile::encodeName(path("home")));
        qputenv("TMPDIR", QFile::encodeName(path("tmp")));
    }
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;
    ~TemporaryHome()
    {
        qputenv("HOME", m_savedHome);
        qputenv("TMPDIR", m_savedTemp);
    }

    bool isValid() const { return m_root.isValid(); }
    // A path inside the folder that holds home/ and tmp/.
    QString path(const QString &relative) const { return m_root.filePath(relative); }

private:
    QTemporaryDir m_root;
    QByteArray m_savedHome;
    QByteArray m_savedTemp;
};
