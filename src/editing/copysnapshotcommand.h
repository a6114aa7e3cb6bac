#pragma once

#include "computercopy.h"

#include <QUndoCommand>

#include <functional>

// One step of the computer copy's history: the copy before and after it.
// Undo and redo hand the snapshot to the applier, which puts it in place.
// The change itself has already happened when the step is pushed, so the
// stack's first redo does nothing.
class CopySnapshotCommand : public QUndoCommand {
public:
    using Applier = std::function<void(const ComputerCopy& target, const ComputerCopy& from)>;

    CopySnapshotCommand(const QString& text, ComputerCopy before, ComputerCopy after, Applier applier);

    void undo() override;
    void redo() override;

    const ComputerCopy& before() const { return m_before; }
    const ComputerCopy& after() const { return m_after; }

private:
    ComputerCopy m_before;
    ComputerCopy m_after;
    Applier m_applier;
    bool m_done = true;
};
