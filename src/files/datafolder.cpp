/*
 * Builds the folder's path under the user's generic data location.
 */
#include "datafolder.h"

#include <QStandardPaths>

QString programDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Folvar Controllers/Folvar Configurator");
}
