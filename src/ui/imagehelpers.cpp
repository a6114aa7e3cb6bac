#include "imagehelpers.h"
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
// Placeholder until the image helpers land.
void loadSvg(const QString& path, QLabel* label)
{
    QPixmap pixmap(label->size());
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    label->setPixmap(pixmap);
    label->setScaledContents(true);
}
void loadIcon(QPushButton* button, const QString& path, int margin)
{
    button->setIconSize(QSize(button->width() - margin, button->height() - margin));
    button->setIcon(QIcon(QPixmap(path)));
}
void loadIcon(QLabel* label, const QString& path, int)
{
    label->setPixmap(QPixmap(path));
    label->setScaledContents(true);
}
