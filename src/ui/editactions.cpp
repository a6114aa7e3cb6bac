/*
 * Builds the Copy, Cut and Paste actions on the table, enables Cut and Paste only while the table
 * is editable, and fills a right-click menu from them, so the menu and the shortcuts offer the
 * same actions.
 */
#include "editactions.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace {

QAction* makeAction(QWidget* table, const QString& text, QKeySequence::StandardKey key)
{
    auto* action = new QAction(text, table);
    action->setShortcuts(key);
    // The shortcut fires only while the focus is in the table or one of its children, so tables
    // that each carry their own actions do not share one shortcut.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    table->addAction(action);
    return action;
}

} // namespace

EditActions::EditActions(QWidget* table)
    : QObject(table)
    , m_table(table)
{
    copyAction = makeAction(table, QStringLiteral("Copy"), QKeySequence::Copy);
    cutAction = makeAction(table, QStringLiteral("Cut"), QKeySequence::Cut);
    pasteAction = makeAction(table, QStringLiteral("Paste"), QKeySequence::Paste);
    // The table emits customContextMenuRequested instead of showing Qt's default menu.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
}

void EditActions::setEditable(bool editable)
{
    m_editable = editable;
    cutAction->setEnabled(editable);
    pasteAction->setEnabled(editable);
}

QMenu* EditActions::buildMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(copyAction);
    if (m_editable) {
        menu->addAction(cutAction);
        menu->addAction(pasteAction);
    }
    return menu;
}
