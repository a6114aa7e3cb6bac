/*
 * Reads the style sheet from the Qt resource as UTF-8 text, or gives an empty string when it
 * cannot be opened.
 */
#include "stylesheet.h"

#include <QFile>

QString applicationStyleSheet()
{
    QFile file(QStringLiteral(":/stylesheet.css"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}
