/*
 * Lists the MIDI inputs and outputs that RtMidi reports and says which input and output pair would
 * be taken as a Kestal. run checks that a MIDI system is reachable, collects names for both
 * directions with listPorts, formats them with portLines, and asks chosenPair for the match.
 * chosenPair matches the names against the accepted device names through MidiManager and
 * classifies the unit from the chosen pair's names. The command fails when there is no MIDI
 * system, when listing fails, or when no pair is found.
 */
#include "portscommand.h"

#include "console.h"
#include "devicelink.h"
#include "exitcode.h"
#include "kestal.h"
#include "midimanager.h"
#include "rtmidiportbackend.h"

namespace {

using Direction = MidiPortBackend::Direction;

bool listPorts(MidiPortBackend& backend, Direction direction, QStringList& names)
{
    QString error;
    int count = 0;
    // Any failure, in the count or in a single name, aborts the whole listing, so a partial list
    // is never printed.
    if (!backend.portCount(direction, count, error)) {
        Console::printError(QStringLiteral("Cannot list the MIDI ports: %1").arg(error));
        return false;
    }
    for (int index = 0; index < count; ++index) {
        QString name;
        if (!backend.portName(direction, index, name, error)) {
            Console::printError(QStringLiteral("Cannot read the name of MIDI port %1: %2").arg(index).arg(error));
            return false;
        }
        names.append(name);
    }
    return true;
}

QStringList portLines(const QString& title, const QStringList& names)
{
    QStringList lines = {title};
    for (int index = 0; index < names.size(); ++index)
        lines.append(QStringLiteral("  %1: %2").arg(QString::number(index), names.at(index)));
    if (names.isEmpty())
        lines.append(QStringLiteral("  (none)"));
    return lines;
}

} // namespace

QString PortsCommand::chosenPair(const QStringList& inputs, const QStringList& outputs)
{
    const QList<QString> accepted = Kestal::acceptedDeviceNames();
    const MidiManager::PortPair pair = MidiManager::matchingPortPair(inputs, outputs, accepted);
    // An empty string is the "no unit" signal that run checks.
    if (!pair.found())
        return QString();
    const int input = pair.input;
    const int output = pair.output;
    // Whether the unit is a master is decided from the names of the matched input and output.
    const bool master = Kestal::portTypeOf(inputs.at(input), outputs.at(output)) == Kestal::MASTER;
    return QStringLiteral("Kestal (%1 unit): input %2 \"%3\", output %4 \"%5\"")
        .arg(DeviceLink::unitKind(master), QString::number(input), inputs.at(input), QString::number(output),
             outputs.at(output));
}

int PortsCommand::run(const CommandArguments& /*arguments*/)
{
    RtMidiPortBackend backend;
    // A missing MIDI system is reported before any port query is made.
    if (!backend.reachesMidiSystem()) {
        Console::printError(QString::fromLatin1(NoMidiSystemMessage));
        return ExitFailure;
    }
    QStringList inputs;
    QStringList outputs;
    if (!listPorts(backend, Direction::Input, inputs) || !listPorts(backend, Direction::Output, outputs))
        return ExitFailure;
    QStringList lines = portLines(QStringLiteral("MIDI inputs (%1):").arg(backend.apiName()), inputs);
    lines += portLines(QStringLiteral("MIDI outputs (%1):").arg(backend.apiName()), outputs);
    const QString pair = chosenPair(inputs, outputs);
    if (!pair.isEmpty())
        lines.append(pair);
    // The port listing is printed even when no unit matched; the error follows it and the command
    // then fails.
    Console::printResult(lines.join(QLatin1Char('\n')));
    if (pair.isEmpty()) {
        Console::printError(QString::fromLatin1(NoUnitMessage));
        return ExitFailure;
    }
    return ExitSuccess;
}
