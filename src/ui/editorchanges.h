#pragma once

class QAbstractItemDelegate;
class QComboBox;
class QModelIndex;
class QSpinBox;
class QWidget;

// An editor opened and left without a change writes nothing, even where it
// cannot show the stored value (a BPM of 300, a function of a newer firmware).
// A line edit counts as changed when its text differs from the one loaded;
// spin boxes and combo boxes are marked here when the user changes them.
void markUserChanges(QSpinBox* spin);
void markUserChanges(QComboBox* combo);
// Forgets the user's change, after a value was loaded or written.
void clearUserChange(QWidget* editor);
bool changedByUser(const QWidget* editor);

// Commits the editor through its delegate before its model resets or inserts,
// removes or moves rows or columns (another setlist, bank or mode shown, a
// track added): the view drops its editors on such a change without
// committing them, and the typed text would be lost. The model has not changed
// yet at that moment, so the text lands in the cell it was typed for.
void commitBeforeModelChanges(const QAbstractItemDelegate* delegate, QWidget* editor, const QModelIndex& index);
