#include "comboboxcolordelegate.h"

#include "colortable.h"

#include <QApplication>
#include <QPainter>

ComboBoxColorDelegate::ComboBoxColorDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void ComboBoxColorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The highlight of the current entry, so that the list can be walked with the keys.
    QStyleOptionViewItem background = option;
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);
    // An entry carries its colour; a plain list of names is in colour order.
    const QVariant color = index.data(Qt::UserRole);
    paintColorBar(painter, option.rect, color.isValid() ? color.toInt() : index.row());
}

void ComboBoxColorDelegate::paintColorBar(QPainter* painter, const QRect& cell, int color)
{
    if (color < 0 || color >= static_cast<int>(COLOR_TABLE.size()))
        return;
    const int middle = cell.top() + (cell.bottom() - cell.top() + 1) / 2;
    const QRect bar(QPoint(cell.left() + 2, middle - 2), QPoint(cell.right() - 2, middle + 2));
    painter->fillRect(bar, COLOR_TABLE[static_cast<std::size_t>(color)]);
}
