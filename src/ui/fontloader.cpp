#include "fontloader.h"

#include "logcategories.h"

#include <QFontDatabase>

bool registerApplicationFont()
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Outfit.ttf"));
    if (id < 0) {
        qCWarning(catWindow) << "The embedded font could not be loaded; falling back to the system fonts";
        return false;
    }
    return true;
}
