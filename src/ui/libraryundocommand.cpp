#include "libraryundocommand.h"

LibraryUndoCommand::LibraryUndoCommand(const QString& text, std::function<bool()> forward, std::function<bool()> back)
    : QUndoCommand(text)
    , m_forward(std::move(forward))
    , m_back(std::move(back))
{
}

// A step that cannot be made is marked obsolete: the stack then drops it,
// and the user sees the library's message instead.
void LibraryUndoCommand::redo()
{
    setObsolete(!m_forward());
}

void LibraryUndoCommand::undo()
{
    setObsolete(!m_back());
}
