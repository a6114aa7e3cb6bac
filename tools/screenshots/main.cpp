// Renders each page of the window against the simulated demo unit into PNG
// files, for the README: folvar-screenshots [OUTPUT_FOLDER]
#include "fontloader.h"
#include "kestal.h"
#include "kestaldata.h"
#include "mainwindow.h"
#include "midimanager.h"
#include "simulatedkestal.h"
#include "simulatedportbackend.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPushButton>
#include <QTextStream>

namespace {

bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void click(MainWindow& window, const char* buttonName)
{
    if (auto* button = window.findChild<QPushButton*>(QLatin1String(buttonName)))
        button->click();
    QCoreApplication::processEvents();
}

bool save(MainWindow& window, const QDir& folder, const QString& name)
{
    QCoreApplication::processEvents();
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    const bool saved = window.grab().save(path);
    QTextStream(stdout) << (saved ? "wrote " : "could not write ") << path << Qt::endl;
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    registerApplicationFont();
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots"));
    QDir().mkpath(folder.absolutePath());

    SimulatedKestal unit;
    unit.seedDemo();
    auto backend = std::make_unique<SimulatedPortBackend>(&unit);
    SimulatedPortBackend* ports = backend.get();
    MainWindow window(std::move(backend));
    Kestal* session = window.deviceSession();
    session->midiManager()->setPollInterval(10);
    session->setPingInterval(50);
    window.show();

    bool ok = save(window, folder, QStringLiteral("update-disconnected"));
    ports->setPortNames({QStringLiteral("Kestal Spare In")}, {QStringLiteral("Kestal Spare Out")});
    const bool loaded = waitFor([&] {
        return session->kestalData->setlists.size() == 10 && session->kestalData->hwVersion != 0 && session->isIdle();
    });
    if (!loaded) {
        QTextStream(stderr) << "the simulated unit was not read in time" << Qt::endl;
        return 1;
    }
    session->setPingInterval(3600 * 1000);

    ok &= save(window, folder, QStringLiteral("update-connected"));
    click(window, "push_setlists");
    ok &= save(window, folder, QStringLiteral("setlists-computer-empty"));
    click(window, "push_switchToKestal");
    ok &= save(window, folder, QStringLiteral("setlists-kestal"));
    click(window, "push_pads");
    ok &= save(window, folder, QStringLiteral("pads-kestal"));
    click(window, "push_configuration");
    ok &= save(window, folder, QStringLiteral("configuration-kestal"));

    // The computer's copy, filled from the unit.
    window.computerSession()->transferSetlist(session->kestalData->setlists);
    window.computerSession()->transferPads(session->kestalData->pads);
    window.computerSession()->transferConfiguration(session->kestalData->config);
    click(window, "push_switchToComputer");
    click(window, "push_setlists");
    ok &= save(window, folder, QStringLiteral("setlists-computer"));
    click(window, "push_pads");
    ok &= save(window, folder, QStringLiteral("pads-computer"));
    click(window, "push_configuration");
    ok &= save(window, folder, QStringLiteral("configuration-computer"));
    return ok ? 0 : 1;
}
