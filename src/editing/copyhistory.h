#pragma once

#include "computercopy.h"

#include <QObject>
#include <QString>

#include <functional>

class Kestal;
class QUndoStack;

// The parts of the computer copy, each on a page of its own.
enum class CopyPart { Setlists, Pads, Configuration };

// Turns every change of the computer copy into one named step on an undo
// stack. A change is either run through record(), or made elsewhere (a cell
// edited in a table) and taken in by capture(). Undo and redo put a snapshot
// back through the computer's session, which tells the tables to reload; the
// unit's copy is never on the stack.
class CopyHistory : public QObject {
    Q_OBJECT

public:
    CopyHistory(Kestal* computerSession, QUndoStack* stack, QObject* parent = nullptr);

    QUndoStack* stack() const { return m_stack; }
    // The session that holds the computer copy.
    Kestal* session() const { return m_session; }
    // Runs the change as one step named `text`. Changes reported while it
    // runs belong to it; nothing is pushed when the copy ends as it began.
    void record(const QString& text, const std::function<void()>& change);
    // The copy has changed since the last step: that change becomes a step.
    void capture(const QString& text);
    // True while a step is recorded or a snapshot is put back: the session's
    // change signals then need no step of their own.
    bool isBusy() const { return m_depth > 0 || m_applying; }
    // Forgets every step and takes the copy as it stands as the start.
    void restart();
    // The copy as the last step left it.
    const ComputerCopy& committed() const { return m_committed; }

signals:
    // Undo or redo changed tracks only, no setlist's name, type or place: the
    // setlists were put back without the session's change signal, so that the
    // tables redraw the rows that differ from `previous` instead of reloading.
    void tracksRestored(const QList<setlist>& previous);
    // Undo or redo put a step back: the first part it changed, and there the
    // first setlist or pad that differs (-1 for the configuration).
    void stepPutBack(CopyPart part, int index);

private:
    void apply(const ComputerCopy& target, const ComputerCopy& from);
    void push(const QString& text, const ComputerCopy& now);
    void tellWhere(const ComputerCopy& target, const ComputerCopy& from);

    Kestal* m_session;
    QUndoStack* m_stack;
    ComputerCopy m_committed;
    int m_depth = 0;
    bool m_applying = false;
};
