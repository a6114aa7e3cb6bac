/*
 * Runs the simulated unit as a console program. It parses the command line, builds the device, and
 * creates its virtual MIDI ports under a master or spare name. It then attaches the console, whose
 * quit request ends the event loop. Data goes on in a fixed order: the demo set first, then a data
 * file that overrides it, then the answer delay and the firmware version. A bad option or ports
 * that cannot be plugged print an error and return 1 before the event loop starts; "ready" is
 * printed only after the ports are plugged.
 */
#include "filemanager.h"
#include "simulatedkestal.h"
#include "simulatorconsole.h"
#include "simulatorports.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// Both the setlist import and the pad import must succeed, or the device is left untouched.
bool seedFromDataFile(SimulatedKestal& device, const QString& path, QString& error)
{
    FileManager files;
    QList<setlist> setlists;
    QList<pad> pads;
    if (!files.importSetlistInJSON(path, setlists) || !files.importPadsInJSON(path, pads)) {
        error = QStringLiteral("cannot read data file ") + path;
        return false;
    }
    // Setlists beyond MaxSetlists are dropped.
    device.setlists = setlists.mid(0, MaxSetlists);
    // An empty pad list keeps the pads the device already has, factory or demo.
    if (!pads.isEmpty())
        device.setPads(pads);
    // A file saved without its configuration section leaves the unit's own.
    ConfigParams config;
    if (files.importConfigInJSON(path, config))
        device.config = config;
    return true;
}

// The option's value as a number; false, with the error, when it is not one.
bool numberOption(const QCommandLineParser& parser, const QCommandLineOption& option, const QString& meaning,
                  int& value, QString& error)
{
    bool valid = false;
    // toInt sets valid to false for text that is not a whole number, such as "12ms", but value is
    // written either way.
    value = parser.value(option).toInt(&valid);
    if (!valid)
        error = QStringLiteral("not %1: %2").arg(meaning, parser.value(option));
    return valid;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestal-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated Kestal on virtual MIDI ports."));
    parser.addHelpOption();
    const QCommandLineOption master(QStringLiteral("master"), QStringLiteral("Ports named like a master unit."));
    const QCommandLineOption spare(QStringLiteral("spare"), QStringLiteral("Ports named like a spare unit (default)."));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Load setlists, pads and configuration."),
                                  QStringLiteral("file.kcf"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("10 setlists of 120 tracks and 80 pads."));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Answer delay."), QStringLiteral("ms"));
    const QCommandLineOption firmware(QStringLiteral("firmware"),
                                      QStringLiteral("Firmware version the unit reports (default 553)."),
                                      QStringLiteral("version"));
    parser.addOptions({master, spare, seed, demo, delay, firmware});
    parser.process(application);

    SimulatedKestal device;
    // Named "Kestal Master" only when --master is set; otherwise, with or without --spare, "Kestal
    // Spare".
    SimulatorPorts ports(&device,
                         parser.isSet(master) ? QStringLiteral("Kestal Master") : QStringLiteral("Kestal Spare"));
    SimulatorConsole console(&device, &ports);
    QObject::connect(&console, &SimulatorConsole::quitRequested, &application, &QCoreApplication::quit);

    QString error;
    // Seeding the demo before reading --seed lets the file replace the demo setlists and, when the
    // file has them, its pads and configuration.
    if (parser.isSet(demo))
        device.seedDemo();
    if (parser.isSet(seed) && !seedFromDataFile(device, parser.value(seed), error)) {
        console.print(QStringLiteral("error: ") + error);
        return 1;
    }
    int answerDelayMs = 0;
    if (parser.isSet(delay)
        && !numberOption(parser, delay, QStringLiteral("a delay in milliseconds"), answerDelayMs, error)) {
        console.print(QStringLiteral("error: ") + error);
        return 1;
    }
    // Applied even without --delay, which sets the delay to 0.
    device.setAnswerDelay(answerDelayMs);
    if (parser.isSet(firmware)
        && !numberOption(parser, firmware, QStringLiteral("a firmware version"), device.firmwareVersion, error)) {
        console.print(QStringLiteral("error: ") + error);
        return 1;
    }
    // Plugged last, so the unit appears on MIDI only once its data and options are in place.
    if (!ports.plug(error)) {
        console.print(QStringLiteral("error: ") + error);
        return 1;
    }
    console.print(QStringLiteral("ready"));
    return application.exec();
}
