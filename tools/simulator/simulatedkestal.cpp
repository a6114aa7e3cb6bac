/*
 * Implements the simulated unit. receive parses a frame, sets the fault switches that cover that
 * one command, and passes it to handle, which updates state and replies through answer and
 * emitFrame, ending in frameSent. Setlist and button uploads are staged in pending lists and take
 * effect only on their save commands; reads answer from the saved state and clear the matching
 * data-available bit. The update-mode request starts the DFU path: enterDfuMode publishes a device
 * file and polls the state folder, checkFlashExecuted reads the flashed version and the call log,
 * and leaveDfuMode brings the unit back on MIDI.
 */
#include "simulatedkestal.h"

#include "demounit.h"
#include "kestal.h"
#include "logcategories.h"
#include "sysexcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

#include <cctype>

namespace {

// Button records per group of PadsPerBank pads.
constexpr int ButtonGroupSize = 9;
// Searched for in flashed images; the digits right after it are the firmware version.
const QByteArray VersionMarker = QByteArrayLiteral("FOLVARFW:");

pad emptyButton()
{
    // Filler for every button record that holds no pad, and the reply to an unknown button index.
    return makeDefaultPad(QString(), BLUE);
}

QByteArray numberField(qint64 value)
{
    // Encodes the number as the field addToBuffer builds, then as Latin-1 bytes; values are
    // narrowed to int first.
    return addToBuffer(QString(), static_cast<int>(value)).toLatin1();
}

int buttonRecordsFor(int padCount)
{
    // Rounds up to whole groups: with PadsPerBank 4, 80 pads need 20 groups, so 180 records, and
    // 81 pads need 21 groups, so 189.
    const int groups = (padCount + PadsPerBank - 1) / PadsPerBank;
    return groups * ButtonGroupSize;
}

} // namespace

SimulatedKestal::SimulatedKestal(QObject* parent)
    : QObject(parent)
    , dfuStateFolder(qEnvironmentVariable("FOLVAR_DFU_SIM_DIR"))
    , dfuPollTimer(new QTimer(this))
{
    // dataAvailable keeps its initial 7 here, so a new unit reports all its data as unread.
    resetToFactory();
    connect(dfuPollTimer, &QTimer::timeout, this, &SimulatedKestal::checkFlashExecuted);
}

void SimulatedKestal::receive(const QByteArray& frame)
{
    const std::optional<ReceivedFrame> received = parseReceivedFrame(frame);
    // A frame that does not parse gets no answer, and neither does any frame while silent or in
    // DFU mode.
    if (!received || silent || inDfuMode)
        return;
    // Matched on the whole encoded frame; the unit restarts into DFU mode after
    // SimulatedDfuRestartMs and sends no answer.
    if (frame == frameMidiMessage(updateModeRequest())) {
        QTimer::singleShot(SimulatedDfuRestartMs, this, &SimulatedKestal::enterDfuMode);
        return;
    }
    // The swallow request is latched for this one command, so every answer it produces, even all
    // the records of a setlist, is dropped.
    swallowingAnswers = swallowNextAnswers;
    swallowNextAnswers = false;
    // The countdown marks exactly one command: holdBackAnswers(2, ms) lets two commands pass (2,
    // then 1) and holds back the third; after that the count stays at -1.
    holdingBack = commandsBeforeHoldBack == 0;
    if (commandsBeforeHoldBack >= 0)
        commandsBeforeHoldBack -= 1;
    handle(received->command, received->payload);
    // Cleared afterwards so that answers from pressPad or receiveMidiIn are never swallowed or
    // held back.
    swallowingAnswers = false;
    holdingBack = false;
}

void SimulatedKestal::answer(int command, const QByteArray& payload)
{
    // Checked before the malform flag, so a swallowed answer leaves malformNextAnswer set for the
    // next answer that goes out.
    if (swallowingAnswers)
        return;
    QByteArray internal(1, static_cast<char>(SysexStart));
    internal += static_cast<char>(command);
    internal += payload;
    QByteArray frame = frameMidiMessage(internal);
    if (malformNextAnswer) {
        malformNextAnswer = false;
        // Only the first three bytes survive; the flag works once.
        frame = frame.left(3);
    }
    emitFrame(frame);
}

void SimulatedKestal::emitFrame(const QByteArray& frame)
{
    // holdingBack is true only inside receive, so the hold-back delay reaches only answers that
    // handle produces there.
    const int delayMs = holdingBack ? holdBackMs : answerDelayMs;
    if (delayMs <= 0) {
        emit frameSent(frame);
        return;
    }
    // The frame is captured by value, and the timer is tied to this object, so a pending answer is
    // dropped if the device is destroyed first.
    QTimer::singleShot(delayMs, this, [this, frame] { emit frameSent(frame); });
}

QByteArray SimulatedKestal::countField(qsizetype held) const
{
    // announceCount overrides the real size, so the unit can report setlists or buttons it never
    // sends.
    return numberField(announcedCount.value_or(static_cast<int>(held)));
}

void SimulatedKestal::handle(int command, const QString& payload)
{
    // Cases that break end in an empty echo of the command; cases that return send their own
    // answer or, for unknown commands, none.
    switch (command) {
    case Kestal::EVENT_REFLASHER_PING_KESTAL_READY:
        answer(command, numberField(apiVersion) + numberField(dataAvailable));
        return;
    case Kestal::EVENT_SET_SETLIST_ERASE_ALL:
        // An upload starts with erase-all; each name opens a new staged setlist, and tracks go to
        // the last one opened.
        pendingSetlists.clear();
        break;
    case Kestal::EVENT_SET_SETLIST_NAME:
        pendingSetlists.append(decodeSetlistRecord(payload));
        break;
    case Kestal::EVENT_SET_SETLIST_TRACK:
        // A track before any name is dropped, though it still gets its echo.
        if (!pendingSetlists.isEmpty())
            pendingSetlists.last().tracks.append(decodeTrackRecord(payload));
        break;
    case Kestal::EVENT_SET_SETLIST_SAVE:
        // Saving copies the staged list, cut to MaxSetlists, and leaves it staged, so a later
        // upload without erase-all appends to it.
        setlists = pendingSetlists.mid(0, MaxSetlists);
        dataAvailable |= Kestal::SetlistsAvailable;
        break;
    case Kestal::EVENT_GET_SETLISTS:
        // The echo goes out before the setlist records and the end marker.
        answer(command);
        sendSetlist(getNumberFromBuffer(payload, 0));
        return;
    case Kestal::EVENT_GET_SETLIST_NUMBER:
        // Reading the count clears this kind's bit, so the next ping reports the data as read.
        dataAvailable &= ~Kestal::SetlistsAvailable;
        answer(command, countField(setlists.size()));
        return;
    case Kestal::EVENT_SET_PARAMETERS:
        config = decodeConfigRecord(payload);
        dataAvailable |= Kestal::ConfigurationAvailable;
        break;
    case Kestal::EVENT_GET_PARAMETERS:
        dataAvailable &= ~Kestal::ConfigurationAvailable;
        answer(command, encodeConfigRecord(config));
        return;
    case Kestal::EVENT_GET_SERIAL_NUMBER:
        answer(command, numberField(static_cast<qint32>(serialNumber)));
        return;
    case Kestal::EVENT_SET_SERIAL_NUMBER:
        serialNumber = static_cast<quint32>(getNumberFromBuffer(payload, 0));
        break;
    case Kestal::EVENT_GET_FW_VERSION:
        answer(command, numberField(firmwareVersion));
        return;
    case Kestal::EVENT_GET_HW_VERSION:
        answer(command, numberField(hardwareVersion));
        return;
    case Kestal::EVENT_GET_DATE_CODE:
        answer(command, numberField(static_cast<qint32>(dateCode)));
        return;
    case Kestal::EVENT_SET_DATE_CODE:
        dateCode = static_cast<quint32>(getNumberFromBuffer(payload, 0));
        break;
    case Kestal::EVENT_SET_BUTTON: {
        // The first write of an edit copies the saved buttons, so records that are not rewritten
        // keep their values at save.
        if (!editingButtons) {
            pendingButtons = buttons;
            editingButtons = true;
        }
        const int index = getNumberFromBuffer(payload, 0);
        // A negative index is ignored but still echoed.
        if (index < 0)
            break;
        // Writing past the end grows the staged list with empty records: index 200 on 180 records
        // gives 201.
        while (pendingButtons.size() <= index)
            pendingButtons.append(emptyButton());
        pendingButtons[index] = decodeButtonRecord(payload);
        break;
    }
    case Kestal::EVENT_SET_BUTTON_SAVE:
        // A save with no write before it keeps the buttons but still raises the pads bit.
        if (editingButtons)
            buttons = pendingButtons;
        editingButtons = false;
        dataAvailable |= Kestal::PadsAvailable;
        break;
    case Kestal::EVENT_GET_BUTTON_NUMBER:
        dataAvailable &= ~Kestal::PadsAvailable;
        answer(command, countField(buttons.size()));
        return;
    case Kestal::EVENT_GET_BUTTON: {
        const int index = getNumberFromBuffer(payload, 0);
        const bool known = index >= 0 && index < buttons.size();
        // An unknown index gets an empty record that carries the requested index.
        answer(command, encodeButtonRecord(known ? buttons.at(index) : emptyButton(), index));
        return;
    }
    case Kestal::EVENT_TEST_MODE:
        testMode = true;
        break;
    case Kestal::EVENT_SET_SETLIST_EOT:
    case Kestal::EVENT_SET_SETLIST_ERASE:
        break;
    default:
        return; // not a command of this device: no answer
    }
    answer(command);
}

void SimulatedKestal::enterDfuMode()
{
    // A second request while already in DFU mode does nothing.
    if (inDfuMode)
        return;
    inDfuMode = true;
    emit midiPresenceChanged(false);
    // With no folder the unit stays in DFU mode until leaveDfuMode is called.
    if (dfuStateFolder.isEmpty())
        return; // a DFU device no programmer can see, as without a usable driver
    // A leftover "executed" file would otherwise end this update at the first poll.
    QFile::remove(QDir(dfuStateFolder).filePath(QStringLiteral("executed")));
    // Only log lines written after this size count for massErasedSinceDfuEntry.
    callLogAtDfuEntry = callLogSize();
    // Written whole and renamed into place: the programmer reads it at any moment.
    QSaveFile device(QDir(dfuStateFolder).filePath(QStringLiteral("device")));
    // Committed with no content; the file's presence is what shows the device.
    if (!device.open(QIODevice::WriteOnly) || !device.commit())
        qCWarning(catDFU).noquote() << "Cannot show the DFU device in" << dfuStateFolder;
    dfuPollTimer->start(SimulatedDfuPollMs);
}

void SimulatedKestal::leaveDfuMode()
{
    if (!inDfuMode)
        return;
    dfuPollTimer->stop();
    if (!dfuStateFolder.isEmpty())
        QFile::remove(QDir(dfuStateFolder).filePath(QStringLiteral("device")));
    inDfuMode = false;
    // A restarted unit has data the program has not read.
    dataAvailable = 7;
    emit midiPresenceChanged(true);
}

void SimulatedKestal::checkFlashExecuted()
{
    const QString executed = QDir(dfuStateFolder).filePath(QStringLiteral("executed"));
    // Runs on each poll; nothing happens until the programmer leaves the "executed" file.
    if (!QFile::exists(executed))
        return;
    const std::optional<int> flashed = newestFlashedVersion();
    // When no image carries a version, firmwareVersion keeps its previous value.
    if (flashed)
        firmwareVersion = *flashed;
    else
        qCWarning(catDFU) << "No firmware version marked in the flashed image; keeping" << firmwareVersion;
    QFile::remove(executed);
    // The new firmware starts on an erased chip. (A replug in DFU mode, by
    // contrast, brings the unit back as it was: tests use it for another unit.)
    if (massErasedSinceDfuEntry()) {
        // resetToFactory leaves firmwareVersion alone, so the flashed version survives the wipe;
        // the signal goes out before the unit returns to MIDI.
        resetToFactory();
        emit wipedByMassErase();
    }
    leaveDfuMode();
}

// The flash keeps segments of earlier updates; the newest image marked with a
// version is the firmware just written.
std::optional<int> SimulatedKestal::newestFlashedVersion() const
{
    const QDir flash(QDir(dfuStateFolder).filePath(QStringLiteral("flash")));
    // QDir::Time puts the most recently modified file first; images that cannot be read or carry
    // no marker give way to older ones.
    const QFileInfoList images = flash.entryInfoList({QStringLiteral("*.bin")}, QDir::Files, QDir::Time);
    for (const QFileInfo& image : images) {
        QFile file(image.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (const std::optional<int> version = firmwareVersionMarkedIn(file.readAll()))
            return version;
    }
    return std::nullopt;
}

QString SimulatedKestal::callLogPath() const
{
    return QDir(dfuStateFolder).filePath(QStringLiteral("calls.log"));
}

qint64 SimulatedKestal::callLogSize() const
{
    // With no folder, or no log file yet, the size counts as 0.
    return dfuStateFolder.isEmpty() ? 0 : QFileInfo(callLogPath()).size();
}

// The programmer logs one line per call; only the calls since this unit went
// into DFU mode concern it. A log emptied meanwhile is read from its start.
bool SimulatedKestal::massErasedSinceDfuEntry() const
{
    if (dfuStateFolder.isEmpty())
        return false;
    QFile log(callLogPath());
    if (!log.open(QIODevice::ReadOnly))
        return false;
    // A log shorter than at DFU entry was emptied in the meantime, so reading starts at its
    // beginning.
    if (log.size() >= callLogAtDfuEntry)
        log.seek(callLogAtDfuEntry);
    while (!log.atEnd()) {
        // Each line is compared whole after trimming, so "massErase" must be the entire line.
        if (log.readLine().trimmed() == "massErase")
            return true;
    }
    return false;
}

void SimulatedKestal::resetToFactory()
{
    // Clears data and identity only; firmware and hardware versions, the data-available bits and
    // test mode are left as they were.
    setlists.clear();
    pendingSetlists.clear();
    // PadCount empty pads, laid out in button groups by setPads.
    setPads(QList<pad>(PadCount, emptyButton()));
    config = ConfigParams();
    serialNumber = 0;
    dateCode = 0;
}

std::optional<int> SimulatedKestal::firmwareVersionMarkedIn(const QByteArray& image)
{
    // Only the first occurrence of the marker is read.
    const qsizetype start = image.indexOf(VersionMarker);
    if (start < 0)
        return std::nullopt;
    qsizetype end = start + VersionMarker.size();
    // Digits run to the first non-digit or the end of the image: "FOLVARFW:554x" gives 554.
    while (end < image.size() && std::isdigit(static_cast<unsigned char>(image.at(end))))
        ++end;
    bool ok = false;
    const int version = image.mid(start + VersionMarker.size(), end - start - VersionMarker.size()).toInt(&ok);
    // No digits, or a number too large for int, makes toInt fail, so no version is returned.
    return ok ? std::optional<int>(version) : std::nullopt;
}

void SimulatedKestal::sendSetlist(int index)
{
    // An index with no setlist still gets the end marker with that index, and nothing else.
    if (index >= 0 && index < setlists.size()) {
        const setlist& list = setlists.at(index);
        answer(Kestal::EVENT_GET_SETLIST_NAME, encodeSetlistRecord(list));
        for (const track& entry : list.tracks)
            answer(Kestal::EVENT_GET_SETLIST_TRACK, encodeTrackRecord(entry));
    }
    answer(Kestal::EVENT_GET_SETLIST_EOT, numberField(index));
}

void SimulatedKestal::pressPad(int index)
{
    // Sent outside receive, so only the answer delay and the malform flag apply.
    answer(Kestal::EVENT_TEST_MODE, numberField(2) + numberField(index));
}

void SimulatedKestal::receiveMidiIn()
{
    // MIDI input always reports 0 as its second field.
    answer(Kestal::EVENT_TEST_MODE, numberField(3) + numberField(0));
}

void SimulatedKestal::failNextEcho()
{
    swallowNextAnswers = true;
}

void SimulatedKestal::setSilent(bool isSilent)
{
    silent = isSilent;
}

void SimulatedKestal::sendMalformedNextAnswer()
{
    malformNextAnswer = true;
}

void SimulatedKestal::setAnswerDelay(int milliseconds)
{
    answerDelayMs = milliseconds;
}

void SimulatedKestal::holdBackAnswers(int commandsBefore, int milliseconds)
{
    commandsBeforeHoldBack = commandsBefore;
    holdBackMs = milliseconds;
}

void SimulatedKestal::setPads(const QList<pad>& pads)
{
    // Rebuilt from scratch: every record outside a pad slot is empty, and unsaved button edits are
    // dropped.
    buttons = QList<pad>(buttonRecordsFor(static_cast<int>(pads.size())), emptyButton());
    for (int position = 0; position < pads.size(); ++position)
        buttons[buttonIndexOfPad(position)] = pads.at(position);
    editingButtons = false;
}

QList<pad> SimulatedKestal::pads() const
{
    QList<pad> result;
    for (int position = 0; position < buttons.size(); ++position) {
        // Returns only records in pad positions, in button order.
        if (isPadButton(position))
            result.append(buttons.at(position));
    }
    return result;
}

void SimulatedKestal::seedDemo()
{
    setlists = demoSetlists();
    setPads(demoPads());
    config.displayMode = 1;
    config.theme = 1;
    config.brightness = 80;
    config.mode = 2;
    config.midiIn = true;
    serialNumber = 250001;
    dateCode = 2509;
    // All three data bits raised, as a unit whose data the program has not read.
    dataAvailable = 7;
}

QString SimulatedKestal::summary() const
{
    return QStringLiteral("fw %1 hw %2 serial %3 date %4 config %5/%6/%7/%8/%9 setlists %10 tracks %11 "
                          "buttons %12 available %13 test %14")
        .arg(firmwareVersion)
        .arg(hardwareVersion)
        .arg(serialNumber)
        .arg(dateCode)
        .arg(config.displayMode)
        .arg(config.theme)
        .arg(config.brightness)
        .arg(config.mode)
        .arg(config.midiIn ? 1 : 0)
        .arg(setlists.size())
        .arg([this] {
            // Total tracks over all setlists, for the %11 field.
            qsizetype total = 0;
            for (const setlist& list : setlists)
                total += list.tracks.size();
            return total;
        }())
        .arg(buttons.size())
        .arg(dataAvailable)
        .arg(testMode ? 1 : 0);
}
