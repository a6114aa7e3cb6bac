#pragma once

#include <QObject>

class QAbstractButton;
class QAction;
class QUndoStack;
class QWidget;

// The window's way to the history: Undo and Redo with their standard keys
// (and Ctrl+Y beside Ctrl+Shift+Z), and two buttons whose tooltip and
// accessible name say what they would take back or do again, disabled when
// there is nothing to. The modified mark follows the stack's clean state.
class UndoControls : public QObject {
    Q_OBJECT

public:
    UndoControls(QUndoStack* stack, QWidget* window, QAbstractButton* undoButton, QAbstractButton* redoButton);

    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;

    // The keys act only where the buttons are shown, so that a page with a
    // history of its own (the library) keeps Ctrl+Z for itself.
    void setAvailable(bool available);

private:
    void update();

    bool m_available = true;

    QUndoStack* m_stack;
    QWidget* m_window;
    QAbstractButton* m_undoButton;
    QAbstractButton* m_redoButton;
};
