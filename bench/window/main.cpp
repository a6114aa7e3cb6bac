// How fast the window comes up and redraws, and how much memory it holds with
// a full unit read: folvar-window-bench [--runs N]
//
// Each start-up figure is one fresh process, timed from just before it is
// spawned to the moment its window is exposed, offscreen and on xcb (the
// current display, or a private Xvfb). An empty QApplication + QWidget runs
// beside it as the floor. Memory and updateUX are measured in one process
// whose device session talks to the simulated demo unit in-process, so that
// no MIDI server's shared memory is counted.
#include "benchchild.h"
#include "xvfbserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>

namespace {

constexpr int ChildLimitMs = 60000;

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct Platform {
    QString name;
    QProcessEnvironment environment;
};

// Runs this program as a child in the given mode; returns what it printed, empty on a failure.
QString runChild(const Platform& platform, const QString& mode, qint64& spawnedAtNs)
{
    QProcess child;
    child.setProcessEnvironment(platform.environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    spawnedAtNs = monotonicNs();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    if (!child.waitForFinished(ChildLimitMs) || child.exitCode() != 0)
        return QString();
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

void startupRow(QTextStream& out, const Platform& platform, const QString& mode, int runs)
{
    QList<double> milliseconds;
    for (int run = 0; run < runs; ++run) {
        qint64 spawnedAt = 0;
        const QString line = runChild(platform, mode, spawnedAt).section(QLatin1Char('\n'), -1);
        bool ok = false;
        const qint64 exposedAt = line.section(QLatin1Char(' '), 1, 1).toLongLong(&ok);
        if (!ok) {
            out << "| " << platform.name << " | " << mode << " | failed |  |" << Qt::endl;
            return;
        }
        milliseconds.append(double(exposedAt - spawnedAt) / 1e6);
    }
    out << "| " << platform.name << " | " << mode << " | " << QString::number(median(milliseconds), 'f', 0) << " | "
        << QString::number(*std::max_element(milliseconds.cbegin(), milliseconds.cend()), 'f', 0) << " |" << Qt::endl;
}

} // namespace

int main(int argc, char** argv)
{
    for (int index = 1; index + 1 < argc; ++index) {
        if (QByteArray(argv[index]) == "--child")
            return runBenchChild(argc, argv, QString::fromLocal8Bit(argv[index + 1]));
    }

    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Start-ups per figure."),
                                        QStringLiteral("N"), QStringLiteral("7"));
    parser.addOption(runsOption);
    parser.addHelpOption();
    parser.process(application);
    const int runs = qMax(1, parser.value(runsOption).toInt());

    // The children keep their logs and settings out of the user's folders.
    QTemporaryDir home;
    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    base.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));

    QList<Platform> platforms;
    QProcessEnvironment offscreen = base;
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    platforms.append({QStringLiteral("offscreen"), offscreen});

    QTextStream out(stdout);
    XvfbServer xvfb;
    QProcessEnvironment xcb = base;
    xcb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QString error;
    if (!base.value(QStringLiteral("DISPLAY")).isEmpty()) {
        platforms.append({QStringLiteral("xcb"), xcb});
    } else if (XvfbServer::isInstalled() && xvfb.start(error)) {
        xcb.insert(QStringLiteral("DISPLAY"), xvfb.display());
        xcb.remove(QStringLiteral("XAUTHORITY"));
        platforms.append({QStringLiteral("xcb (Xvfb)"), xcb});
    } else {
        out << "No display and no Xvfb: xcb skipped. " << error << Qt::endl;
    }

    out << "Start-up, process spawn to window exposed (ms), " << runs << " runs each" << Qt::endl << Qt::endl;
    out << "| platform | program | median | max |" << Qt::endl << "|---|---|---|---|" << Qt::endl;
    for (const Platform& platform : platforms) {
        startupRow(out, platform, QStringLiteral("empty-widget"), runs);
        startupRow(out, platform, QStringLiteral("window"), runs);
    }

    out << Qt::endl << "Memory and updateUX, demo unit (10 x 120 setlists, 80 pads) in-process" << Qt::endl << Qt::endl;
    for (const Platform& platform : platforms) {
        qint64 spawnedAt = 0;
        const QString report = runChild(platform, QStringLiteral("loaded"), spawnedAt);
        out << "### " << platform.name << Qt::endl
            << Qt::endl
            << (report.isEmpty() ? QStringLiteral("failed") : report) << Qt::endl
            << Qt::endl;
    }
    return 0;
}
