#pragma once

#include <QStringList>

class CommandArguments;

// Lists the MIDI ports and names the pair the window would take as a Kestal.
class PortsCommand {
public:
    static int run(const CommandArguments& arguments);

    // The pair the port manager would open, and the unit it would report.
    static QString chosenPair(const QStringList& inputs, const QStringList& outputs);
};
