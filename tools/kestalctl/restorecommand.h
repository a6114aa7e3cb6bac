#pragma once

#include "configparams.h"
#include "datadifference.h"
#include "datafilesections.h"
#include "pad.h"
#include "setlist.h"

#include <QList>
#include <QString>

#include <functional>

class CommandArguments;
class DeviceLink;

// Writes the sections of a data file to the connected unit, reads them back
// and reports every difference between what was sent and what came back.
class RestoreCommand {
public:
    static int run(const CommandArguments& arguments);
    // Writes the setlists to the unit and compares the read-back; false when
    // the unit stopped answering.
    static bool restoreSetlists(DeviceLink& link, const QList<setlist>& setlists, QList<DataDifference>& found);
    // Lists the differences; true when there was any.
    static bool reportDifferences(const QString& path, const QList<DataDifference>& found);

private:
    using Sections = DataFileSections;

    static bool readSections(const QString& path, Sections& sections);
    static bool chooseSections(const CommandArguments& arguments, Sections& sections);
    static QList<setlist> setlistsToSend(const QList<setlist>& setlists);
    static bool waitForWriteAndReadBack(DeviceLink& link, const QString& label,
                                        const std::function<void()>& readBackProgress);
    static bool restorePads(DeviceLink& link, const QList<pad>& pads, QList<DataDifference>& found);
    static bool restoreConfiguration(DeviceLink& link, const ConfigParams& config, QList<DataDifference>& found);
};
