/*
 * Registers each .ttf file under :/fonts. One font that loads is enough for success, and the
 * warning is logged only when none loads.
 */
#include "fontloader.h"

#include "logcategories.h"

#include <QDir>
#include <QFontDatabase>

bool registerApplicationFont()
{
    const QDir fonts(QStringLiteral(":/fonts"), QStringLiteral("*.ttf"));
    bool registered = false;
    for (const QString& file : fonts.entryList())
        registered |= QFontDatabase::addApplicationFont(fonts.filePath(file)) >= 0;
    if (!registered)
        qCWarning(catWindow) << "The embedded font could not be loaded; falling back to the system fonts";
    return registered;
}
