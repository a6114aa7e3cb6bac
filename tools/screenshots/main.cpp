// Renders the window's pages and dialogs against the simulated demo unit into
// PNG files, for the README: folvar-screenshots [OUTPUT_FOLDER]
// Run it on the offscreen platform (QT_QPA_PLATFORM=offscreen).
#include "checklistdialog.h"
#include "csvreader.h"
#include "dialogrunner.h"
#include "eventloopwait.h"
#include "filemanager.h"
#include "fontloader.h"
#include "kestal.h"
#include "kestaldata.h"
#include "librarypage.h"
#include "mainwindow.h"
#include "midimanager.h"
#include "midinotedialog.h"
#include "setlistdialog.h"
#include "simulatedkestal.h"
#include "simulatedportbackend.h"
#include "songimport.h"
#include "songlibrary.h"
#include "stylesheet.h"
#include "unitbackup.h"
#include "updaterestore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

namespace {

// How long the tool waits for the simulated unit or a transfer.
constexpr int WaitLimitMs = 20000;

// These are indexes into the tab widget named "mainwindow_tabwidget"; showPage passes them to its
// setCurrentIndex.
constexpr int UpdatePage = 1;
constexpr int DebugPage = 5;
constexpr int HomePage = 0;

// Runs five passes of the event loop before a grab, so that work posted by a click, such as
// layout, repaint and queued signals, has run. Events posted during one pass are handled in a
// later one.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Writes each picture as a PNG in one folder and remembers whether any write failed. main returns
// 1 when one did, even if every scene ran.
class Shooter {
public:
    explicit Shooter(const QDir& folder)
        : m_folder(folder)
    {
    }

    void save(QWidget& widget, const QString& name)
    {
        // Settles first, so the grab shows the widget after its latest changes and not a
        // half-updated frame.
        settle();
        save(widget.grab(), name);
    }

    void save(const QPixmap& picture, const QString& name)
    {
        const QString path = m_folder.filePath(name + QStringLiteral(".png"));
        const bool saved = picture.save(path);
        // One failed write keeps m_ok false for the rest of the run, and later successes cannot
        // reset it.
        m_ok &= saved;
        QTextStream(stdout) << (saved ? "wrote " : "could not write ") << path << Qt::endl;
    }

    bool allSaved() const { return m_ok; }

private:
    QDir m_folder;
    bool m_ok = true;
};

// The demo repertoire in the window's library, and a setlist made of its first songs.
bool seedLibrary(SongLibrary& library)
{
    // FOLVAR_DEMO_SONGS must expand to a string literal naming the CSV of demo songs, since it is
    // pasted into QStringLiteral.
    QFile file(QStringLiteral(FOLVAR_DEMO_SONGS));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The CSV is parsed, then imported; an empty result or a refused addSongs ends the seeding
    // with false before any setlist is made.
    QList<LibrarySong> songs = SongImport(CsvReader::read(file.readAll())).result().songs;
    if (songs.isEmpty() || !library.addSongs(songs))
        return false;
    LibrarySetlist list;
    list.name = QStringLiteral("Friday Club");
    // Takes at most the first eight songs: with 20 imported songs the setlist gets 8 ids, and with
    // 3 it gets 3.
    for (qsizetype index = 0; index < songs.size() && index < 8; ++index)
        list.songIds.append(songs.at(index).id);
    return library.addSetlist(list);
}

void click(MainWindow& window, const char* buttonName)
{
    // A missing button is skipped without error, but the events are still settled.
    if (auto* button = window.findChild<QPushButton*>(QLatin1String(buttonName)))
        button->click();
    settle();
}

void showPage(MainWindow& window, int page)
{
    window.findChild<QTabWidget*>(QStringLiteral("mainwindow_tabwidget"))->setCurrentIndex(page);
    // Switching the tab alone does not refresh the window's controls; updateUX does, before the
    // next grab.
    window.updateUX();
}

// A container with a marked image, as a firmware release would come.
QString makeContainer(const QTemporaryDir& folder, int version)
{
    // 64 KiB of one repeated filler byte, then the marker and the version: for 600 the image ends
    // in "FOLVARFW:600".
    const QByteArray image = QByteArray(64 * 1024, '\x5a') + "FOLVARFW:" + QByteArray::number(version);
    const QString binaryPath = folder.filePath(QStringLiteral("binary.bin"));
    const QString manifestPath = folder.filePath(QStringLiteral("manifest.json"));
    const QString containerPath = folder.filePath(QStringLiteral("kestal-fw-%1.kbf").arg(version));
    QFile binary(binaryPath);
    QFile manifest(manifestPath);
    const QJsonObject manifestObject {{QStringLiteral("version"), version},
                                      {QStringLiteral("crc"), qint64(calculateCRC32(image))}};
    // Any failed open or short write returns an empty path, which main takes as "could not be
    // made".
    if (!binary.open(QIODevice::WriteOnly) || binary.write(image) != image.size()
        || !manifest.open(QIODevice::WriteOnly) || manifest.write(QJsonDocument(manifestObject).toJson()) < 0)
        return {};
    // Both files are closed before mergeFiles reads them, so their data is on disk and not in a
    // buffer.
    binary.close();
    manifest.close();
    return FileManager().mergeFiles(binaryPath, manifestPath, containerPath) ? containerPath : QString();
}

int transferPercent(MainWindow& window)
{
    const QString caption = window.findChild<QLabel*>(QStringLiteral("label_transfer"))->text();
    // "Writing 57%" gives mid(8) "57%", chopped(1) "57", and so 57. Any other caption gives -1,
    // which never passes the half-way test.
    return caption.startsWith(QStringLiteral("Writing ")) ? caption.mid(8).chopped(1).toInt() : -1;
}

// A transfer of the computer's copy caught half-way, then its verified end.
bool shootTransfer(Shooter& shooter, MainWindow& window, SimulatedKestal& unit)
{
    // Every dialog the transfer opens is accepted at once, so no modal dialog stops the event
    // loop.
    DialogRunner::setRunner([](QDialog&) { return int(QDialog::Accepted); });
    // Slow enough to be caught half-way.
    unit.setAnswerDelay(2);
    click(window, "push_transfer");
    const bool halfWay = processEventsUntil([&] { return transferPercent(window) >= 50; }, WaitLimitMs);
    if (halfWay)
        shooter.save(window, QStringLiteral("transfer-progress"));
    // Once the half-way shot is taken, the delay is dropped so the rest of the transfer ends
    // quickly.
    unit.setAnswerDelay(0);
    const bool ended = processEventsUntil([&] { return !window.transferRunning(); }, WaitLimitMs);
    // The runner is reset before either return, so later dialogs are not answered automatically.
    DialogRunner::setRunner({});
    if (!halfWay || !ended)
        return false;
    shooter.save(window, QStringLiteral("transfer-verified"));
    return true;
}

void chooseCopy(MainWindow& window, const char* comboName, const QString& idStart)
{
    auto* combo = window.findChild<QComboBox*>(QLatin1String(comboName));
    for (int index = 0; index < combo->count(); ++index) {
        if (combo->itemData(index).toString().startsWith(idStart)) {
            combo->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, which QComboBox sends only for user
            // choices; emitting it makes the window react as if the user had picked the entry.
            // With no matching entry the combo is left unchanged.
            emit combo->activated(index);
            return;
        }
    }
}

// The unit after a transfer of an edited copy, against the backup that
// transfer made: a few differences in every section, one of them ticked.
bool shootCompare(Shooter& shooter, MainWindow& window)
{
    Kestal* computer = window.computerSession();
    // Edits a copy of the computer's data: a setlist renamed, a track renamed and another removed,
    // one pad colour and the brightness. Each transfer call hands the edited copy back to the
    // computer session.
    QList<setlist> setlists = computer->kestalData->setlists;
    setlists[0].name = QStringLiteral("Summer Tour");
    setlists[1].tracks[2].name = QStringLiteral("Midnight Drive");
    setlists[1].tracks.removeAt(5);
    computer->transferSetlist(setlists);
    QList<pad> pads = computer->kestalData->pads;
    pads[5].color = RED;
    computer->transferPads(pads);
    ConfigParams config = computer->kestalData->config;
    config.brightness = 35;
    computer->transferConfiguration(config);

    DialogRunner::setRunner([](QDialog&) { return int(QDialog::Accepted); });
    // Sending this edited copy to the unit makes a backup of the unit first, in the folder main
    // set; the compare below reads that backup as its "file:" entry.
    click(window, "push_transfer");
    const bool ended = processEventsUntil([&] { return !window.transferRunning(); }, WaitLimitMs);
    DialogRunner::setRunner({});
    if (!ended)
        return false;
    click(window, "push_compare");
    chooseCopy(window, "combo_compareLeft", QStringLiteral("kestal"));
    chooseCopy(window, "combo_compareRight", QStringLiteral("file:"));
    auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("tree_compare"));
    // Only when the tree has the expected three sections and the third has entries is its first
    // entry ticked; otherwise the shot is still saved untaken.
    if (tree->topLevelItemCount() == 3 && tree->topLevelItem(2)->childCount() > 0)
        tree->topLevelItem(2)->child(0)->setCheckState(0, Qt::Checked);
    shooter.save(window, QStringLiteral("compare"));
    return true;
}

// An update across 6.0.0 as the window sees it: the backup, a flash reported
// as done, the unit back erased; then the question and the verified restore.
// Only the flash itself is left out (no programmer library here).
bool shootRestore(Shooter& shooter, MainWindow& window, SimulatedKestal& unit, SimulatedPortBackend& ports)
{
    Kestal* session = window.deviceSession();
    auto* restore = window.findChild<UpdateRestore*>();
    QTemporaryDir backups;
    UnitBackup backup(backups.path());
    // A backup taken before the update is what the armed restore later writes back.
    if (!restore || !backup.write(*session->kestalData, UnitBackup::Occasion::BeforeUpdate))
        return false;
    restore->arm(*session->kestalData, backup.path());
    bool asked = false;
    // Only the message box titled "Restore the Kestal" is shown, saved and answered Yes; every
    // other dialog gets Ok.
    DialogRunner::setRunner([&](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        if (!box || box->windowTitle() != QStringLiteral("Restore the Kestal"))
            return int(QMessageBox::Ok);
        asked = true;
        box->show();
        shooter.save(*box, QStringLiteral("update-restore-question"));
        return int(QMessageBox::Yes);
    });
    // The order mimics an update: the unit disappears, comes back factory-reset, the flash is
    // reported, and then the ports come back under the unit's names.
    ports.unplug();
    settle();
    unit.resetToFactory();
    emit session->dfuFlashingChange(true);
    ports.setPortNames({QStringLiteral("Kestal Spare In")}, {QStringLiteral("Kestal Spare Out")});
    // Waits up to three times WaitLimitMs (60000 ms) for the question to have been asked and for
    // the restore to be back in Idle.
    const bool restored =
        processEventsUntil([&] { return asked && restore->phase() == UpdateRestore::Phase::Idle; }, 3 * WaitLimitMs);
    // The box that tells of the restore opens from the event loop: answered here too.
    settle();
    if (restored)
        shooter.save(window, QStringLiteral("update-restored"));
    // Reset only after the settle, so the box opened from the event loop is still answered by the
    // runner above.
    DialogRunner::setRunner({});
    return restored;
}

void shootDialogs(Shooter& shooter, const KestalData& data, QWidget* parent)
{
    // value(2) yields a default setlist when the unit has fewer than three.
    SetlistDialog setlistDialog(data.setlists.value(2), true, parent);
    setlistDialog.show();
    shooter.save(setlistDialog, QStringLiteral("dialog-setlist"));
    setlistDialog.close();

    CheckListDialog transferDialog(
        QStringLiteral("Select information to transfer"),
        {{QStringLiteral("Setlists")}, {QStringLiteral("Pads")}, {QStringLiteral("Config")}});
    transferDialog.show();
    shooter.save(transferDialog, QStringLiteral("dialog-transfer"));
    transferDialog.close();

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Invalid file"),
                    QStringLiteral("File does not contain setlists, pads or config"), QMessageBox::Ok);
    // The box is styled explicitly with the application's style sheet.
    msgBoxApplyStyle(&box, applicationStyleSheet());
    box.show();
    shooter.save(box, QStringLiteral("dialog-message"));
    box.close();

    MidiNoteDialog noteDialog(QStringLiteral("->  CUSTOM MIDI (60;0;100;11;1)"), true, parent);
    noteDialog.show();
    shooter.save(noteDialog, QStringLiteral("dialog-midi-note"));
    noteDialog.close();
}

// The track table's context menu over two selected tracks. A menu is a window
// of its own, so it is painted onto the window's picture where it opened.
bool shootContextMenu(Shooter& shooter, MainWindow& window, QTableView* tracks)
{
    const QAbstractItemModel* model = tracks->model();
    tracks->setFocus();
    // Selects rows 4 and 5 over all columns, replacing any earlier selection.
    tracks->selectionModel()->select(QItemSelection(model->index(4, 0), model->index(5, model->columnCount() - 1)),
                                     QItemSelectionModel::ClearAndSelect);
    const QPoint at = tracks->visualRect(model->index(5, 1)).center();
    // The signal is emitted directly, as a right-click would, at the centre of cell (5, 1).
    emit tracks->customContextMenuRequested(at);
    settle();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    // The menu is drawn at its offset from the window: a menu at global (400, 300) over a window
    // at (100, 50) lands at (300, 250) in the picture.
    painter.drawPixmap(menu->mapToGlobal(QPoint()) - window.mapToGlobal(QPoint()), menu->grab());
    painter.end();
    shooter.save(picture, QStringLiteral("setlists-context-menu"));
    menu->close();
    settle();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The window opens its song library in the data folder: a temporary one here.
    QTemporaryDir dataFolder;
    // Set before the window is built, so its song library opens in the temporary folder.
    qputenv("XDG_DATA_HOME", dataFolder.path().toLocal8Bit());
    registerApplicationFont();
    // Without an argument the shots go to docs/screenshots, relative to the current directory.
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots"));
    QDir().mkpath(folder.absolutePath());
    Shooter shooter(folder);

    SimulatedKestal unit;
    unit.seedDemo();
    auto backend = std::make_unique<SimulatedPortBackend>(&unit);
    // The raw pointer is taken before the backend is moved into the window, which then owns it; it
    // stays valid as long as the window lives.
    SimulatedPortBackend* ports = backend.get();
    MainWindow window(std::move(backend));
    Kestal* session = window.deviceSession();
    // Short poll and ping intervals let the session notice the simulated unit quickly once its
    // ports appear.
    session->midiManager()->setPollInterval(10);
    session->setPingInterval(50);
    window.show();

    showPage(window, HomePage);
    shooter.save(window, QStringLiteral("home"));
    click(window, "push_homeDetails");
    shooter.save(window, QStringLiteral("home-details"));
    click(window, "push_homeDetails");
    click(window, "push_update_2");
    shooter.save(window, QStringLiteral("update-disconnected"));

    ports->setPortNames({QStringLiteral("Kestal Spare In")}, {QStringLiteral("Kestal Spare Out")});
    const bool loaded = processEventsUntil(
        [&] {
            // The unit counts as read when all ten setlists and a non-zero hardware version are in
            // and the session is idle.
            return session->kestalData->setlists.size() == 10 && session->kestalData->hwVersion != 0
                && session->isIdle();
        },
        WaitLimitMs);
    if (!loaded) {
        QTextStream(stderr) << "the simulated unit was not read in time" << Qt::endl;
        return 1;
    }
    // An interval of one hour, so no ping runs during the remaining shots.
    session->setPingInterval(3600 * 1000);
    showPage(window, HomePage);
    shooter.save(window, QStringLiteral("home-unit"));

    showPage(window, UpdatePage);
    QTemporaryDir firmwareFolder;
    const QString container = makeContainer(firmwareFolder, 600);
    if (container.isEmpty() || !window.loadFile(container)) {
        QTextStream(stderr) << "the sample firmware container could not be made" << Qt::endl;
        return 1;
    }
    shooter.save(window, QStringLiteral("update-loaded"));
    // The state is set by hand with a progress of 41 of 100 to show the flashing page, then set
    // back to SPARE; updateUX follows each change so the controls match it.
    session->state = Kestal::DFU_FLASHING;
    window.updateUX();
    window.onDFUFlashProgress(41, 100);
    shooter.save(window, QStringLiteral("update-flashing"));
    session->state = Kestal::SPARE;
    window.updateUX();

    click(window, "push_setlists");
    shooter.save(window, QStringLiteral("setlists-computer-empty"));
    click(window, "push_switchToKestal");
    shooter.save(window, QStringLiteral("setlists-kestal"));
    click(window, "push_pads");
    shooter.save(window, QStringLiteral("pads-kestal"));
    click(window, "push_configuration");
    shooter.save(window, QStringLiteral("configuration-kestal"));

    // The computer's copy, filled from the unit.
    window.computerSession()->transferSetlist(session->kestalData->setlists);
    // Setlists, pads and configuration are transferred separately; each call covers one section.
    window.computerSession()->transferPads(session->kestalData->pads);
    window.computerSession()->transferConfiguration(session->kestalData->config);
    click(window, "push_switchToComputer");
    click(window, "push_setlists");
    shooter.save(window, QStringLiteral("setlists-computer"));
    auto* tracks = window.findChild<QTableView*>(QStringLiteral("tableView_setlist"));
    tracks->setFocus();
    // An editor is opened on cell (2, 1) for the editing shot.
    tracks->edit(tracks->model()->index(2, 1));
    shooter.save(window, QStringLiteral("setlists-editing"));
    // Moving the current cell closes the open editor before the context menu scene.
    tracks->setCurrentIndex(tracks->model()->index(3, 1));
    if (!shootContextMenu(shooter, window, tracks)) {
        QTextStream(stderr) << "the track table's context menu did not open" << Qt::endl;
        return 1;
    }

    click(window, "push_pads");
    shooter.save(window, QStringLiteral("pads-computer"));
    auto* pads = window.findChild<QTableView*>(QStringLiteral("tableView_pads"));
    pads->setFocus();
    pads->edit(pads->model()->index(1, 1));
    shooter.save(window, QStringLiteral("pads-editing"));
    // The current cell is moved to (0, 0) to close the pad editor before the next page.
    pads->setCurrentIndex(pads->model()->index(0, 0));

    click(window, "push_configuration");
    shooter.save(window, QStringLiteral("configuration-computer"));

    QTemporaryDir backups;
    // The transfers below write their backups here; shootCompare later compares the unit against
    // one of them.
    window.setBackupFolder(backups.path());
    click(window, "push_setlists");
    if (!shootTransfer(shooter, window, unit)) {
        QTextStream(stderr) << "the transfer to the simulated unit did not run as expected" << Qt::endl;
        return 1;
    }

    showPage(window, UpdatePage);
    if (!shootRestore(shooter, window, unit, *ports)) {
        QTextStream(stderr) << "the restore after the update did not run as expected" << Qt::endl;
        return 1;
    }

    showPage(window, DebugPage);
    shooter.save(window, QStringLiteral("service"));

    if (!seedLibrary(*window.songLibrary())) {
        QTextStream(stderr) << "the demo repertoire could not be put in the library" << Qt::endl;
        return 1;
    }
    click(window, "push_library");
    // The first setlist is the one seedLibrary added, so the library page opens on it.
    window.findChild<LibraryPage*>()->selectSetlist(window.songLibrary()->setlists().constFirst().id);
    shooter.save(window, QStringLiteral("library"));

    shootDialogs(shooter, *session->kestalData, &window);
    if (!shootCompare(shooter, window)) {
        QTextStream(stderr) << "the second transfer to the simulated unit did not end" << Qt::endl;
        return 1;
    }
    // Exit code 0 needs every scene to have run and every PNG to have been written.
    return shooter.allSaved() ? 0 : 1;
}
