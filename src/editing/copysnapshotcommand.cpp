/*
 * Holds the copy before and after a step together with its applier: undo passes the earlier
 * snapshot as the target, redo the later one, and m_done makes the first redo do nothing.
 */
#include "copysnapshotcommand.h"

#include <utility>

CopySnapshotCommand::CopySnapshotCommand(const QString& text, ComputerCopy before, ComputerCopy after, Applier applier)
    : QUndoCommand(text)
    , m_before(std::move(before))
    , m_after(std::move(after))
    , m_applier(std::move(applier))
{
}

void CopySnapshotCommand::undo()
{
    m_applier(m_before, m_after);
    m_done = false;
}

void CopySnapshotCommand::redo()
{
    // m_done starts true, so the redo() that the push runs is skipped; undo() clears it so that
    // later redos apply again.
    if (m_done)
        return; // pushed after the change was made
    m_applier(m_after, m_before);
    m_done = true;
}
