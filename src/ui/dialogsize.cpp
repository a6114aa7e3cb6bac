#include "dialogsize.h"

#include <QWidget>

void setFixedSizeToFit(QWidget* dialog, QSize size)
{
    dialog->ensurePolished(); // the style sheet decides the controls' sizes
    dialog->setFixedSize(size.expandedTo(dialog->sizeHint()));
}
