#pragma once

#include <QStyledItemDelegate>

// Draws each entry of the pad colour list as a bar of its colour, without text.
class ComboBoxColorDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ComboBoxColorDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // A 5-pixel bar of the pad colour, centred in the cell and inset by 2 pixels
    // left and right; nothing for a value outside the colours.
    static void paintColorBar(QPainter* painter, const QRect& cell, int color);
};
