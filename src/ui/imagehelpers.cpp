#include "imagehelpers.h"

#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>

void loadSvg(const QString& path, QLabel* label)
{
    const qreal ratio = label->devicePixelRatioF();
    QPixmap pixmap(label->size() * ratio);
    pixmap.fill(Qt::transparent);
    // A missing file stays quiet: the label is only left transparent.
    if (QFileInfo::exists(path) && !pixmap.isNull()) {
        QSvgRenderer renderer(path);
        QPainter painter(&pixmap);
        if (renderer.isValid())
            renderer.render(&painter);
    }
    pixmap.setDevicePixelRatio(ratio);
    label->setScaledContents(true);
    label->setPixmap(pixmap);
}

void loadIcon(QPushButton* button, const QString& path, int margin)
{
    button->setIconSize(QSize(button->width() - margin, button->height() - margin));
    // QIcon picks up a "@2x" companion of the file, or renders an SVG at any density.
    button->setIcon(QIcon(path));
}

void loadIcon(QLabel* label, const QString& path, int /*margin*/)
{
    label->setScaledContents(true);
    label->setPixmap(QPixmap(path));
}
