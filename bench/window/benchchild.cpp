/*
 * Runs one benchmark mode in its own process and prints to standard output. The empty-widget and
 * window modes print the monotonic time at which an empty widget or the main window is first
 * exposed. The loaded mode drives the main window with an in-process simulated unit and prints
 * memory and timing lines. It times the empty window, waits until the seeded unit has been read,
 * copies that data into the computer's copy, then times editing, tab rebuilds, undo, redo and
 * paste. Each step leaves the window in the state the next one uses, so the order of calls in
 * measureLoaded matters.
 */
#include "benchchild.h"

#include "copyhistory.h"
#include "eventloopwait.h"
#include "fontloader.h"
#include "kestal.h"
#include "kestaldata.h"
#include "loghandler.h"
#include "mainwindow.h"
#include "midimanager.h"
#include "simulatedkestal.h"
#include "simulatedportbackend.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextStream>
#include <QUndoStack>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <ctime>
#include <functional>

namespace {

// With 300 sorted samples the median is index 150 and the 99th percentile index 297.
constexpr int UpdateRounds = 300;
// With 100 sorted samples the 99th percentile is index 99, which is also the maximum.
constexpr int EditRounds = 100;

bool showAndWaitExposed(QWidget& widget)
{
    widget.show();
    // Waits up to 10 s for the platform to expose the window; returns false if it never does.
    return processEventsUntil([&widget] { return widget.windowHandle() && widget.windowHandle()->isExposed(); }, 10000);
}

int printExposed(QWidget& widget)
{
    if (!showAndWaitExposed(widget))
        return 1;
    timespec now {};
    // Printed as nanoseconds of CLOCK_MONOTONIC, a clock shared by every process on the machine,
    // so the figure can be set against times taken by other processes.
    clock_gettime(CLOCK_MONOTONIC, &now);
    QTextStream(stdout) << "exposed " << (qint64(now.tv_sec) * 1000000000 + now.tv_nsec) << Qt::endl;
    return 0;
}

// Kilobytes from /proc/self/status.
qint64 statusField(const QByteArray& text, const char* name)
{
    // A line like "RssAnon:   4096 kB" gives 4096. A field that is not found gives -1.
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QString memoryLine(const char* when)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("- %1: /proc/self/status unreadable").arg(QLatin1String(when));
    const QByteArray text = status.readAll();
    const qint64 anon = statusField(text, "RssAnon:");
    const qint64 file = statusField(text, "RssFile:");
    const qint64 shared = statusField(text, "RssShmem:");
    // Own resident memory is anonymous plus file-backed, and shared memory is shown apart: 40960 +
    // 10240 KiB prints 50.0 MB.
    return QStringLiteral("- %1: own resident %2 MB (anonymous %3 MB + file-backed %4 MB), shared memory %5 MB")
        .arg(QLatin1String(when))
        .arg(double(anon + file) / 1024, 0, 'f', 1)
        .arg(double(anon) / 1024, 0, 'f', 1)
        .arg(double(file) / 1024, 0, 'f', 1)
        .arg(double(shared) / 1024, 0, 'f', 1);
}

// Times updateUX; `change`, when given, alters the state before each call (not timed).
QString updateUxLine(MainWindow& window, const char* when, const std::function<void(int round)>& change = {})
{
    QList<double> micros;
    QElapsedTimer clock;
    for (int round = 0; round < UpdateRounds; ++round) {
        // The change runs before the clock starts, so only updateUX is timed.
        if (change)
            change(round);
        clock.start();
        window.updateUX();
        micros.append(double(clock.nsecsElapsed()) / 1000);
    }
    std::sort(micros.begin(), micros.end());
    return QStringLiteral("- updateUX, %1: median %2 us, 99th percentile %3 us, max %4 us (%5 calls)")
        .arg(QLatin1String(when))
        .arg(micros.at(micros.size() / 2), 0, 'f', 0)
        .arg(micros.at(micros.size() * 99 / 100), 0, 'f', 0)
        .arg(micros.last(), 0, 'f', 0)
        .arg(UpdateRounds);
}

// The unit's state flips at every call, so that the status row and its icon are redrawn each time.
QString updateUxWithStateChangeLine(MainWindow& window, const char* when)
{
    Kestal* session = window.deviceSession();
    // The real state is saved, put back after the runs, and shown again by one more updateUX.
    const Kestal::KESTAL_STATE real = session->state;
    const QString line = updateUxLine(
        window, when, [session](int round) { session->state = round % 2 == 0 ? Kestal::DFU_WAIT : Kestal::SPARE; });
    session->state = real;
    window.updateUX();
    return line;
}

// Times an action and the repaint it causes; `prepare` runs untimed before each round.
QString editingLine(const char* what, const std::function<void(int round)>& prepare,
                    const std::function<void(int round)>& action)
{
    QList<double> micros;
    QElapsedTimer clock;
    for (int round = 0; round < EditRounds; ++round) {
        if (prepare)
            prepare(round);
        clock.start();
        action(round);
        // Events posted by the action, repaints among them, are handled inside the timed span.
        QCoreApplication::processEvents();
        micros.append(double(clock.nsecsElapsed()) / 1000);
    }
    std::sort(micros.begin(), micros.end());
    return QStringLiteral("- %1: median %2 us, 99th percentile %3 us, max %4 us (%5 rounds)")
        .arg(QLatin1String(what))
        .arg(micros.at(micros.size() / 2), 0, 'f', 0)
        .arg(micros.at(micros.size() * 99 / 100), 0, 'f', 0)
        .arg(micros.last(), 0, 'f', 0)
        .arg(EditRounds);
}

// With a 120-track setlist of the computer's copy on screen: a name committed
// through the track table's editor, a track moved with the arrow, the tabs rebuilt.
void measureEditing(MainWindow& window, QTextStream& out)
{
    auto* table = window.findChild<QTableView*>(QStringLiteral("tableView_setlist"));
    auto* moveDown = window.findChild<QPushButton*>(QStringLiteral("push_moveDown"));
    QAbstractItemModel* model = table->model();
    QAbstractItemDelegate* delegate = table->itemDelegate();

    out << editingLine("a track name committed in the 120-track table", {}, [&](int round) {
        // Goes the way an edit in the view does: the delegate creates an editor, loads the cell,
        // takes the new text and writes it back. Rows cycle through column 1 by round.
        const QModelIndex cell = model->index(round % model->rowCount(), 1);
        QWidget* editor = delegate->createEditor(table->viewport(), QStyleOptionViewItem(), cell);
        delegate->setEditorData(editor, cell);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(QStringLiteral("EDITED %1").arg(round));
        delegate->setModelData(editor, model, cell);
        delete editor;
    }) << Qt::endl;
    out << editingLine(
        "a track moved down with the arrow",
        [&](int round) {
            // Taking the row modulo rowCount - 1 keeps the selection above the last row, so there
            // is always a row below it: with 120 rows, rows 0 to 118.
            const QModelIndex cell = model->index(round % (model->rowCount() - 1), 1);
            table->selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect);
        },
        [&](int) { moveDown->click(); })
        << Qt::endl;
    // Every setlist renamed first, so that every tab changes.
    QList<setlist>& setlists = window.computerSession()->kestalData->setlists;
    out << editingLine(
        "the tabs rebuilt for 10 setlists",
        [&](int round) {
            // Round 3, for example, names the setlists "SET 3-0" to "SET 3-9", so every tab gets
            // new text when the change is emitted.
            for (int index = 0; index < setlists.size(); ++index)
                setlists[index].name = QStringLiteral("SET %1-%2").arg(round).arg(index);
        },
        [&](int) { emit window.computerSession()->setlistListChange(); })
        << Qt::endl;
}

// The history on the full computer copy: one cell edit taken back and done
// again, an import of 10 setlists of 120 tracks taken back (the tables and
// tabs reload), and 120 spreadsheet rows pasted into an empty setlist.
void measureHistory(MainWindow& window, QTextStream& out)
{
    auto* table = window.findChild<QTableView*>(QStringLiteral("tableView_setlist"));
    QAbstractItemModel* model = table->model();
    QUndoStack* stack = window.undoStack();
    Kestal* computer = window.computerSession();
    // An untimed edit through the model, with its events handled, which the timed undo or redo
    // then acts on.
    const auto editCell = [&](int round) {
        model->setData(model->index(round % model->rowCount(), 1), QStringLiteral("EDITED %1").arg(round));
        QCoreApplication::processEvents();
    };
    out << editingLine("undo of one cell edit", editCell, [&](int) { stack->undo(); }) << Qt::endl;
    out << editingLine(
        "redo of one cell edit",
        [&](int round) {
            // Edit, then undo, leaves one step for the timed redo.
            editCell(round);
            stack->undo();
            QCoreApplication::processEvents();
        },
        [&](int) { stack->redo(); })
        << Qt::endl;

    // A copy of the current setlists, renamed each round before the import is recorded.
    QList<setlist> imported = computer->kestalData->setlists;
    out << editingLine(
        "undo of an import of 10 setlists of 120 tracks",
        [&](int round) {
            // Other setlists by name, as a file's would be: the tabs change too.
            for (int index = 0; index < imported.size(); ++index)
                imported[index].name = QStringLiteral("IMP %1-%2").arg(round).arg(index);
            // The transfer goes through the copy history's record, and the timed undo that follows
            // acts on it. imported is captured by reference, so this round's names are the ones
            // transferred.
            window.copyHistory()->record(QStringLiteral("Import setlists"),
                                         [&] { computer->transferSetlist(imported); });
            QCoreApplication::processEvents();
        },
        [&](int) { stack->undo(); })
        << Qt::endl;

    QStringList rows;
    // Row 5, for example, becomes "Pasted song 5", "65", "Am", "3:05" separated by tabs, with the
    // rows joined by newlines.
    for (int row = 0; row < MaxTracksPerSetlist; ++row)
        rows << QStringLiteral("Pasted song %1\t%2\tAm\t3:%3")
                    .arg(row)
                    .arg(60 + row)
                    .arg(row % 60, 2, 10, QLatin1Char('0'));
    QApplication::clipboard()->setText(rows.join(QLatin1Char('\n')));
    QAction* paste = nullptr;
    // Finds the table's action bound to the standard Paste shortcut; if several match, the last
    // one wins.
    for (QAction* action : table->actions()) {
        if (action->shortcuts().contains(QKeySequence(QKeySequence::Paste)))
            paste = action;
    }
    QList<setlist> emptied = computer->kestalData->setlists;
    // first() needs at least one setlist; the computer copy holds 10 here. Each round transfers
    // this list again, so every paste goes into an empty first setlist.
    emptied.first().tracks.clear();
    out << editingLine(
        "paste of 120 spreadsheet rows into an empty setlist",
        [&](int) {
            computer->transferSetlist(emptied);
            // Selection and current index are cleared, so no row from the previous round stays
            // current.
            table->clearSelection();
            table->setCurrentIndex(QModelIndex());
            QCoreApplication::processEvents();
        },
        [&](int) { paste->trigger(); })
        << Qt::endl;
}

void click(MainWindow& window, const char* name)
{
    // A button that is not found is skipped, but events are still processed.
    if (auto* button = window.findChild<QPushButton*>(QLatin1String(name)))
        button->click();
    QCoreApplication::processEvents();
}

int measureLoaded()
{
    registerApplicationFont();
    SimulatedKestal unit;
    auto backend = std::make_unique<SimulatedPortBackend>(&unit);
    SimulatedPortBackend* ports = backend.get();
    MainWindow window(std::move(backend));
    Kestal* session = window.deviceSession();
    // Short poll and ping intervals for the session while it looks for the unit.
    session->midiManager()->setPollInterval(10);
    session->setPingInterval(50);
    if (!showAndWaitExposed(window))
        return 1;
    click(window, "push_setlists");

    QTextStream out(stdout);
    out << memoryLine("empty window") << Qt::endl;
    out << updateUxLine(window, "empty window, setlists page") << Qt::endl;
    out << updateUxWithStateChangeLine(window, "empty window, state flipping at each call") << Qt::endl;

    // The unit is seeded and its ports named only after the empty-window figures, so those figures
    // are taken with no unit present.
    unit.seedDemo();
    ports->setPortNames({QStringLiteral("Kestal Spare In")}, {QStringLiteral("Kestal Spare Out")});
    KestalData* data = session->kestalData;
    // Waits up to 60 s until all 10 setlists are read, a hardware version is known and the session
    // is idle; otherwise the run exits with 1.
    if (!processEventsUntil([&] { return data->setlists.size() == 10 && data->hwVersion != 0 && session->isIdle(); },
                            60000))
        return 1;
    // A ping interval of one hour keeps pings out of the timings that follow.
    session->setPingInterval(3600 * 1000);
    click(window, "push_switchToKestal");
    QCoreApplication::processEvents();
    out << memoryLine("demo unit read, its setlists on screen") << Qt::endl;
    out << updateUxLine(window, "full unit on screen (device mode, setlists page)") << Qt::endl;
    out << updateUxWithStateChangeLine(window, "full unit on screen, state flipping at each call") << Qt::endl;
    click(window, "push_pads");
    out << updateUxLine(window, "full unit on screen (device mode, pads page)") << Qt::endl;

    // The same data in the computer's copy as well, as after a transfer.
    window.computerSession()->transferSetlist(data->setlists);
    window.computerSession()->transferPads(data->pads);
    // Switches to the computer copy's setlists page, where measureEditing and measureHistory look
    // for their table.
    click(window, "push_switchToComputer");
    click(window, "push_setlists");
    out << memoryLine("both copies full") << Qt::endl;
    out << updateUxLine(window, "full computer copy on screen (setlists page)") << Qt::endl;
    measureEditing(window, out);
    measureHistory(window, out);
    return 0;
}

} // namespace

int runBenchChild(int argc, char** argv, const QString& mode)
{
    QApplication application(argc, argv);
    // A bare widget of a similar size, as a baseline for the exposure time of the main window.
    if (mode == QLatin1String("empty-widget")) {
        QWidget widget;
        widget.resize(920, 600);
        return printExposed(widget);
    }
    if (mode == QLatin1String("window")) {
        // As the program starts.
        QCoreApplication::setOrganizationName(QStringLiteral("Folvar Controllers"));
        QCoreApplication::setApplicationName(QStringLiteral("Folvar Configurator"));
        qInstallMessageHandler(customMessageHandler);
        logStartup();
        registerApplicationFont();
        // Built without a port backend argument, unlike in measureLoaded, which passes the
        // simulated ports.
        MainWindow window;
        return printExposed(window);
    }
    if (mode == QLatin1String("loaded"))
        return measureLoaded();
    // An unknown mode exits with 2.
    return 2;
}
