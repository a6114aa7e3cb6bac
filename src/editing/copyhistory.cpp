/*
 * Turns changes of the computer copy into undo steps. record() nests through m_depth, so only the
 * outermost call runs capture(). capture() compares the session's data with m_committed and pushes
 * a CopySnapshotCommand holding both. The command's applier calls apply(), which puts the target
 * back through the session while m_applying makes isBusy() true, then takes the result as the new
 * m_committed and reports where the step was.
 */
#include "copyhistory.h"

#include "copysnapshotcommand.h"
#include "kestal.h"
#include "kestaldata.h"
#include "logcategories.h"

#include <QUndoStack>

#include <algorithm>

namespace {

// True when both lists hold the same number of setlists and each has the same name and type in the
// same place; their tracks may still differ.
bool sameSetlistsOtherTracks(const QList<setlist>& a, const QList<setlist>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).name != b.at(i).name || a.at(i).type != b.at(i).type)
            return false;
    }
    return true;
}

// The first place where two lists differ; the shorter one's end when it begins the other.
template <typename T>
int firstDifference(const QList<T>& a, const QList<T>& b)
{
    // For example [x, y, z] against [x, y] gives 2, the end of the shorter list.
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype index = 0;
    while (index < common && a.at(index) == b.at(index))
        ++index;
    return int(index);
}

} // namespace

CopyHistory::CopyHistory(Kestal* computerSession, QUndoStack* stack, QObject* parent)
    : QObject(parent)
    , m_session(computerSession)
    , m_stack(stack)
    , m_committed(ComputerCopy::of(*computerSession->kestalData))
{
}

void CopyHistory::record(const QString& text, const std::function<void()>& change)
{
    // Nested record() calls only count depth, so the changes of all of them become one step when
    // the outermost call ends.
    ++m_depth;
    change();
    --m_depth;
    if (m_depth == 0)
        capture(text);
}

void CopyHistory::capture(const QString& text)
{
    // Changes made while recording or applying are skipped, since those become part of the
    // surrounding step.
    if (isBusy())
        return;
    const ComputerCopy now = ComputerCopy::of(*m_session->kestalData);
    if (now != m_committed)
        push(text, now);
}

void CopyHistory::restart()
{
    m_stack->clear();
    // After clearing, the next capture() compares against the copy as it now stands.
    m_committed = ComputerCopy::of(*m_session->kestalData);
}

void CopyHistory::push(const QString& text, const ComputerCopy& now)
{
    qCDebug(catWindow).noquote() << "Step:" << text;
    auto* step = new CopySnapshotCommand(
        text, m_committed, now, [this](const ComputerCopy& target, const ComputerCopy& from) { apply(target, from); });
    // Updated before the push, because QUndoStack::push() calls redo(), which the command skips on
    // its first call; capture() then compares against the copy after the change.
    m_committed = now;
    m_stack->push(step);
}

void CopyHistory::apply(const ComputerCopy& target, const ComputerCopy& from)
{
    m_applying = true;
    // Only the parts the step changed are put back, so that the tables of
    // the others keep their place.
    if (target.setlists != from.setlists) {
        // Changes to tracks only are put in place without a transfer, and tracksRestored() lets
        // the tables redraw just the rows that differ.
        if (sameSetlistsOtherTracks(target.setlists, from.setlists)) {
            m_session->kestalData->setlists = target.setlists;
            emit tracksRestored(from.setlists);
        } else {
            m_session->transferSetlist(target.setlists);
        }
    }
    if (target.pads != from.pads)
        m_session->transferPads(target.pads);
    if (target.config != from.config)
        m_session->transferConfiguration(target.config);
    // Taken from the session rather than from the target, since the session's data is what the
    // next capture() compares against.
    m_committed = ComputerCopy::of(*m_session->kestalData);
    m_applying = false;
    tellWhere(target, from);
}

void CopyHistory::tellWhere(const ComputerCopy& target, const ComputerCopy& from)
{
    // The setlist index is clamped to the target's last setlist. For example, an undo from 4
    // setlists back to 3 whose first difference is at 3 gives min(3, 2) = 2; an empty target gives
    // -1.
    if (target.setlists != from.setlists)
        emit stepPutBack(CopyPart::Setlists,
                         std::min(firstDifference(target.setlists, from.setlists), int(target.setlists.size()) - 1));
    else if (target.pads != from.pads)
        emit stepPutBack(CopyPart::Pads, firstDifference(target.pads, from.pads));
    else if (target.config != from.config)
        emit stepPutBack(CopyPart::Configuration, -1);
}
