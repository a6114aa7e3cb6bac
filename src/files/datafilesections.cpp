/*
 * Reads a data file's setlists, pads and configuration and names what was found. read opens the
 * file only to check that it can be read, and FileManager then parses the path once for each
 * section.
 */
#include "datafilesections.h"

#include "filemanager.h"

#include <QFile>
#include <QStringList>

bool DataFileSections::read(const QString& path, DataFileSections& sections, QString* error)
{
    // Cleared first, so that a failed open leaves nothing from an earlier read.
    sections = DataFileSections();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.close();
    FileManager files;
    sections.hasSetlists = files.importSetlistInJSON(path, sections.setlists) && !sections.setlists.isEmpty();
    // A longer pad section reads PadCount + 1 pads and so fails the size test.
    sections.hasPads = files.importPadsInJSON(path, sections.pads) && sections.pads.size() == PadCount;
    sections.hasConfig = files.importConfigInJSON(path, sections.config, &sections.configRefusal);
    return true;
}

QString DataFileSections::summary() const
{
    QStringList parts;
    if (hasSetlists) {
        parts.append(setlists.size() == 1 ? QStringLiteral("1 setlist")
                                          : QStringLiteral("%1 setlists").arg(setlists.size()));
    }
    if (hasPads)
        parts.append(QStringLiteral("%1 pads").arg(PadCount));
    if (hasConfig)
        parts.append(QStringLiteral("configuration"));
    return parts.isEmpty() ? QStringLiteral("nothing") : parts.join(QStringLiteral(", "));
}
