#pragma once

#include <QString>
#include <QUndoCommand>

#include <functional>

// One edit of the library on its undo stack: a step forward and its way
// back, each a library change that can fail. A step whose first run fails
// leaves the stack as it was.
class LibraryUndoCommand : public QUndoCommand {
public:
    LibraryUndoCommand(const QString& text, std::function<bool()> forward, std::function<bool()> back);

    void redo() override;
    void undo() override;

private:
    std::function<bool()> m_forward;
    std::function<bool()> m_back;
};
