#pragma once

#include "setlist.h"

#include <QList>
#include <QString>

// The setlist workflows' rules, free of widgets.

// The window creates setlists up to ten, duplicates up to nine, and an import
// selection keeps at most nine.
inline constexpr int MaxSetlistsBeforeNew = 9;
inline constexpr int MaxSetlistsBeforeDuplicate = 8;
inline constexpr int MaxSelectedSetlists = 9;

// Result codes of the setlist dialog: accepted (QDialog's value), and beyond
// accepted and rejected, delete and duplicate.
inline constexpr int SetlistDialogAccepted = 1;
inline constexpr int SetlistDialogDelete = 10;
inline constexpr int SetlistDialogDuplicate = 11;

// The name proposed for a new setlist: "SL0" and the tab count plus one.
QString proposedSetlistName(int tabCount);

// Applies the setlist dialog's answer for setlist `index` to the list; true
// when the list changed.
bool applySetlistDialogResult(QList<setlist>& setlists, int index, int result, int type, const QString& name);

// The setlists a selection yields: in import mode an accepted dialog (Append)
// adds the checked ones to the present ones; otherwise (Replace, or outside
// import mode) the checked ones alone. At most nine are kept.
QList<setlist> selectedSetlists(const QList<setlist>& present, const QList<setlist>& offered,
                                const QList<bool>& checked, bool importMode, bool accepted);

// "1 track", "12 tracks": a count of entries in words.
QString entriesText(int count);

// The date code written with a serial number: the clock's text as a decimal
// number, 0 when it is not one or does not fit in 32 bits.
quint32 dateCodeFromText(const QString& text);
