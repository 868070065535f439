#pragma once

#include "image/sectorchange.h"

#include <QObject>
#include <QString>
#include <cstddef>
#include <deque>
#include <optional>

class DiskImage;

// The undo and redo history of one image: each step is one edit the user made, named after it,
// holding only the sectors it changed. The history stays within a memory budget by dropping
// its oldest steps, and remembers which position matches the saved file.
class EditHistory : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY changed)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY changed)
    Q_PROPERTY(QString undoText READ undoText NOTIFY changed)
    Q_PROPERTY(QString redoText READ redoText NOTIFY changed)
    Q_PROPERTY(bool isClean READ isClean NOTIFY changed)

public:
    static constexpr std::size_t defaultByteLimit = std::size_t(256) << 20;

    explicit EditHistory(std::size_t byteLimit = defaultByteLimit, QObject *parent = nullptr);

    // Adds a step after the current position, dropping the steps that could have been redone.
    // An empty change is no step.
    void push(const QString &name, SectorChange change);

    bool canUndo() const { return m_position > 0; }
    bool canRedo() const { return m_position < m_steps.size(); }
    // "Undo Rename", or "Undo" when there is nothing to undo.
    QString undoText() const;
    // "Redo Rename", or "Redo".
    QString redoText() const;

    // Write the step's sectors back into the image; nothing when there is no step.
    void undo(DiskImage &image);
    void redo(DiskImage &image);

    // True at the position last marked clean.
    bool isClean() const { return m_cleanPosition && *m_cleanPosition == m_position; }
    // The current position matches the file now.
    void setClean();
    // No position matches the file: a new disk, or a change the history does not hold.
    void forgetClean();
    // No steps, and the empty history is clean.
    void clear();

    std::size_t stepCount() const { return m_steps.size(); }
    std::size_t byteCount() const { return m_bytes; }

signals:
    void changed();

private:
    struct Step
    {
        QString name;
        SectorChange change;
    };

    void dropOldestBeyondLimit();

    std::size_t m_byteLimit;
    std::deque<Step> m_steps;
    std::size_t m_position = 0;
    std::optional<std::size_t> m_cleanPosition = 0;
    std::size_t m_bytes = 0;
};
