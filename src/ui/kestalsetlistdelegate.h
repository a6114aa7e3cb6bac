#pragma once

#include "kestalmode.h"

#include <QStyledItemDelegate>

// Editors, input rules and display of the track table's columns. Track lists
// (Ableton, Reaper) edit name, BPM, key and length; marker lists only names.
class KestalSetlistDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum Column { NumberColumn = 0, NameColumn, BpmColumn, KeyColumn, LengthColumn };

    explicit KestalSetlistDelegate(QObject* parent = nullptr);

    void setMode(KESTAL_MODE mode);
    KESTAL_MODE currentMode() const { return mode; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Seconds as minutes and seconds, each at least two digits: 605 is "10:05".
    static QString timeDisplay(const QVariant& seconds);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QWidget* editorFor(QWidget* parent, int column) const;
    QWidget* createTextEditor(QWidget* parent, int maxLength) const;

    KESTAL_MODE mode = MODE_ABLETON;
};
