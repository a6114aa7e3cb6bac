#pragma once

#include "kestalmode.h"

#include <QStyledItemDelegate>

class QLineEdit;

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
    // Enter or Tab on a name that holds refused characters first asks whether
    // to replace them.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QWidget* editorFor(QWidget* parent, int column) const;
    QWidget* createTextEditor(QWidget* parent, int maxLength) const;
    void settleRefusedCharacters(QLineEdit* edit);

    KESTAL_MODE mode = MODE_ABLETON;
    bool m_asking = false; // the question about refused characters is open
};
