#pragma once

#include <QString>

// The program's data folder, "<generic data location>/Folvar Controllers/Folvar
// Configurator". Spelled out rather than taken from the application's names:
// the window renames the application for its settings, and kestalctl has names
// of its own, yet both keep their backups and the recovery file here.
QString programDataFolder();
