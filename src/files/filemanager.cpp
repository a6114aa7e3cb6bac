#include "filemanager.h"

FileManager::FileManager(QObject* parent)
    : QObject(parent)
{
}
