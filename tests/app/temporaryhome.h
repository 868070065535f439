#pragma once

#include "support/tempfolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <optional>

// Points HOME, TMPDIR, XDG_DATA_HOME (where the Trash is) and XDG_CONFIG_HOME (where the user's
// Desktop, Documents and Downloads are named) at fresh folders for as long as it lives, so that
// no test reads or writes the real ones.
class TemporaryHome
{
public:
    TemporaryHome()
        : m_savedHome(saved("HOME")), m_savedTemp(saved("TMPDIR")),
          m_savedData(saved("XDG_DATA_HOME")), m_savedConfig(saved("XDG_CONFIG_HOME"))
    {
        QDir().mkpath(path("home"));
        QDir().mkpath(path("tmp"));
        qputenv("HOME", QFile::encodeName(path("home")));
        qputenv("TMPDIR", QFile::encodeName(path("tmp")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("home/.local/share")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("home/.config")));
    }
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;
    ~TemporaryHome()
    {
        restore("HOME", m_savedHome);
        restore("TMPDIR", m_savedTemp);
        restore("XDG_DATA_HOME", m_savedData);
        restore("XDG_CONFIG_HOME", m_savedConfig);
    }

    // A path inside the folder that holds home/ and tmp/.
    QString path(const QString &relative) const
    {
        return QDir(QFile::decodeName(m_root.path().c_str())).filePath(relative);
    }

private:
    // A variable's value, or nothing when it is not set (an empty TMPDIR is not an unset one).
    static std::optional<QByteArray> saved(const char *name)
    {
        return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    static void restore(const char *name, const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

    TempFolder m_root;
    std::optional<QByteArray> m_savedHome;
    std::optional<QByteArray> m_savedTemp;
    std::optional<QByteArray> m_savedData;
    std::optional<QByteArray> m_savedConfig;
};
