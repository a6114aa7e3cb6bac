/*
 * Ties the view's copy, cut and paste actions and its context menu to the current model's pad
 * list. Each change works on a copy of the whole pad list, changes the affected range there, and
 * passes the result to storePads, which records it as one history step that transfers the pads to
 * the session. A Scope value is also its pad count (1, 4 or 16), so it gives both the size of the
 * range and, through PadClipboard, where that range starts. copy and cut expect setModel to have
 * been called first.
 */
#include "padtableediting.h"

#include "copyhistory.h"
#include "editactions.h"
#include "kestal.h"
#include "kestaldata.h"
#include "kestalpadmodel.h"
#include "padclipboard.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTableView>

namespace {

// Lists each problem on its own line below one heading.
QString refusal(const QStringList& problems)
{
    return QStringLiteral("Nothing was changed:\n%1").arg(problems.join(QLatin1Char('\n')));
}

// Returns an empty PadCopy when the clipboard has no data or no readable pad data. Callers take
// empty pads to mean there is nothing to paste.
PadCopy clipboardPads()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && PadClipboard::canRead(*data) ? PadClipboard::read(*data) : PadCopy();
}

} // namespace

PadTableEditing::PadTableEditing(QTableView* view, CopyHistory* history, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_history(history)
    , m_actions(new EditActions(view))
{
    // The standard actions and their shortcuts always act on the single current pad. Bank and mode
    // come from the menu.
    connect(m_actions->copyAction, &QAction::triggered, this, [this] { copy(Pad); });
    connect(m_actions->cutAction, &QAction::triggered, this, [this] { cut(Pad); });
    connect(m_actions->pasteAction, &QAction::triggered, this, &PadTableEditing::paste);
    connect(view, &QWidget::customContextMenuRequested, this, &PadTableEditing::showMenu);
}

void PadTableEditing::setModel(KestalPadModel* model, bool editable)
{
    m_model = model;
    m_actions->setEditable(editable);
}

// Returns -1 without a model. Otherwise it is the model's first pad plus the current column: with
// first pad 8 and column 2, the result is 10.
int PadTableEditing::currentPad() const
{
    if (!m_model)
        return -1;
    const QModelIndex current = m_view->currentIndex();
    // Without a current cell, column 0 is used, which is the bank's first pad.
    return m_model->firstPad() + (current.isValid() ? current.column() : 0);
}

void PadTableEditing::copy(Scope scope)
{
    const int start = PadClipboard::scopeStart(scope, currentPad());
    // Stops when there is no start or when the range would run past the list: start 12 with Bank
    // (4) ends at 16, which fits a 16-pad list.
    if (start < 0 || start + scope > m_model->pads().size())
        return;
    auto* data = new QMimeData;
    PadClipboard::write(*data, m_model->pads(), start, scope);
    // The clipboard takes ownership of the QMimeData passed to it.
    QGuiApplication::clipboard()->setMimeData(data);
}

void PadTableEditing::cut(Scope scope)
{
    const int start = PadClipboard::scopeStart(scope, currentPad());
    // Cutting also needs the actions to be editable, unlike copy.
    if (!m_actions->isEditable() || start < 0 || start + scope > m_model->pads().size())
        return;
    // Copies first, so the clipboard holds the pads before they are cleared.
    copy(scope);
    QList<pad> pads = m_model->pads();
    for (int position = start; position < start + scope; ++position)
        pads[position] = makeDefaultPad(QStringLiteral("-"), BLACK);
    storePads(QStringLiteral("Cut %1").arg(PadClipboard::scopeName(scope)), pads);
}

void PadTableEditing::paste()
{
    const PadCopy copied = clipboardPads();
    if (!m_actions->isEditable() || copied.pads.isEmpty())
        return;
    QList<pad> pads = m_model->pads();
    // PadClipboard::paste changes only the local copy. When it reports any problem, that copy is
    // dropped and the session is left unchanged.
    const QStringList problems = PadClipboard::paste(pads, copied, currentPad());
    if (!problems.isEmpty()) {
        emit refused(QStringLiteral("Nothing pasted"), refusal(problems));
        return;
    }
    // The step is named by the size of what was copied, not by the scope on screen.
    storePads(QStringLiteral("Paste %1").arg(PadClipboard::scopeName(copied.pads.size())), pads);
}

void PadTableEditing::swapWithCopied()
{
    const PadCopy copied = clipboardPads();
    // A swap needs the position the copy came from, so it does nothing when first is negative.
    if (!m_actions->isEditable() || copied.pads.isEmpty() || copied.first < 0)
        return;
    QList<pad> pads = m_model->pads();
    const int count = copied.pads.size();
    // The copied range at its old place and an equal count at the current pad are exchanged in the
    // local copy only.
    const QStringList problems = PadClipboard::swap(pads, copied.first, currentPad(), count);
    if (!problems.isEmpty()) {
        emit refused(QStringLiteral("Nothing swapped"), refusal(problems));
        return;
    }
    storePads(QStringLiteral("Swap %1s").arg(PadClipboard::scopeName(count)), pads);
}

void PadTableEditing::storePads(const QString& text, const QList<pad>& pads)
{
    Kestal* session = m_history->session();
    // Wraps the transfer of the new pad list to the session as one history step named by text.
    m_history->record(text, [session, &pads] { session->transferPads(pads); });
}

void PadTableEditing::addScopeActions(QMenu* menu, const QString& verb, void (PadTableEditing::*act)(Scope))
{
    // Pad is skipped because the standard copy and cut actions already cover it.
    for (const Scope scope : {Pad, Bank, Mode}) {
        if (scope == Pad)
            continue; // the pad's own entry is the standard action
        QAction* action = menu->addAction(QStringLiteral("%1 %2").arg(verb, PadClipboard::scopeName(scope)));
        // Calls the given member function, copy or cut, with this entry's scope.
        connect(action, &QAction::triggered, this, [this, act, scope] { (this->*act)(scope); });
    }
}

void PadTableEditing::showMenu(const QPoint& position)
{
    if (!m_model)
        return;
    QMenu* menu = m_actions->buildMenu(m_view);
    // The standard actions are relabelled for the menu to name their single-pad scope.
    m_actions->copyAction->setText(QStringLiteral("Copy pad"));
    m_actions->cutAction->setText(QStringLiteral("Cut pad"));
    const PadCopy copied = clipboardPads();
    const QString scope = PadClipboard::scopeName(copied.pads.size());
    m_actions->pasteAction->setText(scope.isEmpty() ? QStringLiteral("Paste") : QStringLiteral("Paste %1").arg(scope));
    // Paste shows greyed while there is nothing to paste; its shortcut stays on.
    m_actions->pasteAction->setEnabled(m_actions->isEditable() && !scope.isEmpty());
    // When the menu closes, the current editable state is applied to the actions again, replacing
    // the enabled state set for this menu.
    connect(menu, &QMenu::aboutToHide, this, [this] { m_actions->setEditable(m_actions->isEditable()); });
    menu->addSeparator();
    addScopeActions(menu, QStringLiteral("Copy"), &PadTableEditing::copy);
    // Cut and swap entries are offered only when the pads can be edited.
    if (m_actions->isEditable()) {
        addScopeActions(menu, QStringLiteral("Cut"), &PadTableEditing::cut);
        // Swap is offered only when something is copied and its original position is known.
        if (!scope.isEmpty() && copied.first >= 0) {
            menu->addSeparator();
            QAction* swap = menu->addAction(
                QStringLiteral("Swap with %1").arg(PadClipboard::placeName(copied.first, copied.pads.size())));
            connect(swap, &QAction::triggered, this, &PadTableEditing::swapWithCopied);
        }
    }
    // The requested position is in viewport coordinates, so it is mapped from the viewport. popup
    // returns at once instead of waiting for a choice.
    menu->popup(m_view->viewport()->mapToGlobal(position));
}
