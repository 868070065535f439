/*
 * Keeps the steps in a deque, with a position between them: the steps before it can be undone, and
 * the steps from it on can be redone. push cuts off the redo tail and may drop the oldest steps to
 * stay under the byte limit. It shifts the position and the clean mark along with them.
 */
#include "app/edithistory.h"

EditHistory::EditHistory(std::size_t byteLimit, QObject *parent)
    : QObject(parent), m_byteLimit(byteLimit)
{
}

void EditHistory::push(const QString &name, SectorChange change)
{
    if (change.isEmpty())
        return;
    // The redoable steps are discarded and their bytes given back. A clean mark among them can no
    // longer be reached, so it is forgotten.
    while (m_steps.size() > m_position) {
        m_bytes -= m_steps.back().change.byteCount();
        m_steps.pop_back();
    }
    if (m_cleanPosition && *m_cleanPosition > m_position)
        m_cleanPosition.reset();
    m_bytes += change.byteCount();
    m_steps.push_back({name, std::move(change)});
    ++m_position;
    dropOldestBeyondLimit();
    emit changed();
}

void EditHistory::dropOldestBeyondLimit()
{
    // The newest step stays even when it alone is larger than the budget.
    while (m_bytes > m_byteLimit && m_steps.size() > 1) {
        m_bytes -= m_steps.front().change.byteCount();
        m_steps.pop_front();
        --m_position;
        // For example, a clean mark at 2 becomes 1 after one drop. A clean mark at 0 names the
        // dropped state, so it is forgotten.
        if (m_cleanPosition)
            m_cleanPosition =
                *m_cleanPosition == 0 ? std::nullopt : std::optional(*m_cleanPosition - 1);
    }
}

QString EditHistory::undoText() const
{
    return canUndo() ? tr("Undo %1").arg(m_steps[m_position - 1].name) : tr("Undo");
}

QString EditHistory::redoText() const
{
    return canRedo() ? tr("Redo %1").arg(m_steps[m_position].name) : tr("Redo");
}

void EditHistory::undo(DiskImage &image)
{
    if (!canUndo())
        return;
    m_steps[m_position - 1].change.revert(image);
    --m_position;
    emit changed();
}

void EditHistory::redo(DiskImage &image)
{
    if (!canRedo())
        return;
    m_steps[m_position].change.apply(image);
    ++m_position;
    emit changed();
}

void EditHistory::setClean()
{
    if (isClean())
        return;
    m_cleanPosition = m_position;
    emit changed();
}

void EditHistory::forgetClean()
{
    if (!m_cleanPosition)
        return;
    m_cleanPosition.reset();
    emit changed();
}

void EditHistory::clear()
{
    m_steps.clear();
    m_position = 0;
    m_cleanPosition = 0;
    m_bytes = 0;
    emit changed();
}
