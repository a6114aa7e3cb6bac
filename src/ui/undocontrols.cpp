/*
 * Ties a QUndoStack to two window-wide shortcut actions and to two buttons. Each index or clean
 * change of the stack runs update, which labels and enables the buttons, enables the actions and
 * sets the window's modified mark. The buttons follow the stack alone, while the actions also
 * follow setAvailable.
 */
#include "undocontrols.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QUndoStack>
#include <QWidget>

namespace {

QAction* windowAction(QWidget* window, const QString& text, QList<QKeySequence> keys)
{
    auto* action = new QAction(text, window);
    action->setShortcuts(keys);
    // WindowShortcut, with the action added to the window, makes the keys work from any widget in
    // that window.
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    return action;
}

QList<QKeySequence> redoKeys()
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
    const QKeySequence ctrlY(Qt::CTRL | Qt::Key_Y);
    // Ctrl+Y is added only when the platform's Redo bindings lack it, so it is never listed twice.
    if (!keys.contains(ctrlY))
        keys.append(ctrlY);
    return keys;
}

void describe(QAbstractButton* button, const QString& verb, const QString& step)
{
    // With verb "Redo" and step "Paste 3 tracks" the tooltip reads "Redo Paste 3 tracks". With no
    // step it reads "Nothing to redo", the button is disabled and its accessible name is just the
    // verb.
    const QString text =
        step.isEmpty() ? QStringLiteral("Nothing to %1").arg(verb.toLower()) : QStringLiteral("%1 %2").arg(verb, step);
    button->setEnabled(!step.isEmpty());
    button->setToolTip(text);
    button->setAccessibleName(step.isEmpty() ? verb : text);
}

} // namespace

UndoControls::UndoControls(QUndoStack* stack, QWidget* window, QAbstractButton* undoButton, QAbstractButton* redoButton)
    : QObject(window)
    , m_stack(stack)
    , m_window(window)
    , m_undoButton(undoButton)
    , m_redoButton(redoButton)
{
    undoAction = windowAction(window, QStringLiteral("Undo"), QKeySequence::keyBindings(QKeySequence::Undo));
    redoAction = windowAction(window, QStringLiteral("Redo"), redoKeys());
    connect(undoAction, &QAction::triggered, stack, &QUndoStack::undo);
    connect(redoAction, &QAction::triggered, stack, &QUndoStack::redo);
    connect(undoButton, &QAbstractButton::clicked, stack, &QUndoStack::undo);
    connect(redoButton, &QAbstractButton::clicked, stack, &QUndoStack::redo);
    connect(stack, &QUndoStack::indexChanged, this, &UndoControls::update);
    connect(stack, &QUndoStack::cleanChanged, this, &UndoControls::update);
    update();
}

void UndoControls::setAvailable(bool available)
{
    m_available = available;
    update();
}

void UndoControls::update()
{
    describe(m_undoButton, QStringLiteral("Undo"), m_stack->undoText());
    describe(m_redoButton, QStringLiteral("Redo"), m_stack->redoText());
    // Only the shortcuts depend on m_available; the buttons stay enabled by the stack alone.
    undoAction->setEnabled(m_available && m_stack->canUndo());
    redoAction->setEnabled(m_available && m_stack->canRedo());
    // Any step away from the clean index marks the window modified, and undoing back to that index
    // clears the mark.
    m_window->setWindowModified(!m_stack->isClean());
}
