#pragma once

#include "configparams.h"
#include "datadifference.h"
#include "pad.h"
#include "setlist.h"

#include <QList>
#include <QString>

#include <optional>

class CommandArguments;

// Compares two copies of a unit's data: the connected unit, a data file or
// one of the automatic backups.
class DiffCommand {
public:
    // 0 when the copies are equal, 1 when they differ, 2 on an error.
    static int run(const CommandArguments& arguments);

private:
    // One side, with the sections it holds.
    struct Copy {
        QString origin; // "the Kestal (serial ...)", a file's path
        std::optional<ConfigParams> config;
        std::optional<QList<pad>> pads;
        std::optional<QList<setlist>> setlists;
    };

    static bool readCopy(const QString& given, Copy& copy);
    static bool readUnit(Copy& copy);
    static bool readFile(const QString& path, Copy& copy);
    static QString backupPath(const QString& given);
    static QList<DataDifference> compare(const Copy& a, const Copy& b);
    static void printText(const Copy& a, const Copy& b, const QList<DataDifference>& found);
    static void printJson(const CommandArguments& arguments, const Copy& a, const Copy& b,
                          const QList<DataDifference>& found);
};
