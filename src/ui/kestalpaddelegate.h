#pragma once

#include "kestalmode.h"
#include "midistatusmessage.h"

#include <QStyledItemDelegate>

class QComboBox;

// Editors of the pad table's rows: the name, the three functions of the
// delegate's mode (with the custom MIDI dialog), the MIDI-in trigger through
// its dialog, and the colour; paints the colour row as a bar. The trigger
// dialog opens on a click, or on F2 or Space, in a trigger cell.
class KestalPadDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit KestalPadDelegate(KESTAL_MODE mode = MODE_ABLETON, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    int mode;                      // KESTAL_MODE whose functions the editors offer
    midiStatusMessage lastMessage; // last accepted in the trigger dialog

private:
    QWidget* editorFor(QWidget* parent, int row) const;
    static bool isFunctionRow(int row);
    // Runs the custom MIDI dialog when that function is chosen, and writes the
    // command when it is accepted; Cancel keeps the cell as it was.
    static void chooseCustomMidi(QComboBox* combo, const QPersistentModelIndex& cell);
    bool opensTriggerDialog(const QEvent* event, const QStyleOptionViewItem& option) const;
    void editTrigger(QAbstractItemModel* model, const QModelIndex& index);
};
