/*
 * Applies the outcomes of the setlist dialog and of an import selection to plain lists of
 * setlists, and builds a few small texts, all without widgets.
 */
#include "setlistrules.h"

QString proposedSetlistName(int tabCount)
{
    return QStringLiteral("SL0%1").arg(tabCount + 1);
}

bool applySetlistDialogResult(QList<setlist>& setlists, int index, int result, int type, const QString& name)
{
    if (index < 0 || index >= setlists.size())
        return false;
    switch (result) {
    case SetlistDialogAccepted:
        setlists[index].type = type;
        setlists[index].name = name;
        return true;
    case SetlistDialogDelete:
        setlists.removeAt(index);
        return true;
    case SetlistDialogDuplicate:
        // With more than eight setlists no copy is made. The copy goes to the end of the list, not
        // next to its source.
        if (setlists.size() > MaxSetlistsBeforeDuplicate)
            return false;
        setlists.append(setlists.at(index));
        return true;
    default:
        return false;
    }
}

QList<setlist> selectedSetlists(const QList<setlist>& present, const QList<setlist>& offered,
                                const QList<bool>& checked, bool importMode, bool accepted)
{
    // Append keeps the present setlists first: with 7 present and 4 checked, mid keeps the 7 and
    // the first 2 checked.
    QList<setlist> result = importMode && accepted ? present : QList<setlist>();
    for (int i = 0; i < offered.size(); ++i) {
        // value() gives false for an index past the end of checked, so an offer without a checkbox
        // entry counts as unchecked.
        if (checked.value(i))
            result.append(offered.at(i));
    }
    return result.mid(0, MaxSelectedSetlists);
}

QString entriesText(int count)
{
    return count == 1 ? QStringLiteral("1 track") : QStringLiteral("%1 tracks").arg(count);
}

quint32 dateCodeFromText(const QString& text)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}
