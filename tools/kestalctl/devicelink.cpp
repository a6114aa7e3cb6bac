/*
 * Drives a Kestal session to completion for command-line use. connectUnit, or searchUnit called
 * directly, creates the session on a port backend. It then runs the event loop until a unit shows
 * up as master or spare, enters DFU mode, is reported in use, or the search time runs out.
 * connectUnit turns each failed outcome into a printed message. Callers then queue requests on
 * session() and call waitUntilIdle, which polls the session and ends on idleness, loss, an answer
 * time-out or a stall. The stall clock sinceLastMessage is shared by noteMessageReceived, the
 * retry handler and the wait loop.
 */
#include "devicelink.h"

#include "console.h"
#include "kestal.h"
#include "kestaldata.h"
#include "midimanager.h"
#include "rtmidiportbackend.h"
#include "sysexcodec.h"

#include <QEventLoop>
#include <QTimer>

namespace {

// Records due after an echo may take a moment; a unit silent for longer than
// the session's own answer time-out has stopped talking.
constexpr int StallMs = AnswerTimeoutMs + 1000;

// A unit counts as present only while it talks MIDI as master or spare; DFU and every other state
// count as absent.
bool unitPresent(const Kestal& kestal)
{
    return kestal.state == Kestal::MASTER || kestal.state == Kestal::SPARE;
}

} // namespace

DeviceLink::DeviceLink(QObject* parent)
    : QObject(parent)
{
}

bool DeviceLink::connectUnit()
{
    // The backend is checked before any session exists, so a missing MIDI system gets its own
    // message rather than the no-unit one.
    auto backend = std::make_unique<RtMidiPortBackend>();
    if (!backend->reachesMidiSystem()) {
        Console::printError(QString::fromLatin1(NoMidiSystemMessage));
        return false;
    }
    return connectUnit(std::move(backend));
}

bool DeviceLink::connectUnit(std::unique_ptr<MidiPortBackend> ports)
{
    // The search result is not used here: the session state and the port manager, read afterwards,
    // pick the message in order: DFU, a unit in use, busy ports, then no unit.
    searchUnit(std::move(ports));
    if (kestal->state == Kestal::DFU) {
        Console::printError(QString::fromLatin1(UnitInDfuModeMessage));
        return false;
    }
    const QString inUseBy = kestal->midiManager()->unitInUseMessage();
    // An in-use message only matters when no unit came up; with a unit present it is ignored.
    if (!unitPresent(*kestal) && !inUseBy.isEmpty()) {
        Console::printError(inUseBy + QStringLiteral(". Let it finish, or close it, and try again."));
        return false;
    }
    if (!unitPresent(*kestal)) {
        // Ports that failed to open are banned by the port manager: someone else holds them.
        const bool busy = kestal->midiManager()->status() == MidiManager::PORTS_CLOSED_SOME_BANNED;
        Console::printError(QString::fromLatin1(busy ? UnitBusyMessage : NoUnitMessage));
        return false;
    }
    Console::printNote(QStringLiteral("Kestal found on %1 (%2 unit).")
                           .arg(kestal->portName, unitKind(kestal->state == Kestal::MASTER)));
    return true;
}

bool DeviceLink::searchUnit(std::unique_ptr<MidiPortBackend> ports)
{
    // The session is parented to this link, so Qt deletes it with the link.
    kestal = new Kestal(std::move(ports), this);
    connect(kestal->midiManager(), &MidiManager::midiMessageReceived, this, &DeviceLink::noteMessageReceived);
    // A request asked again waits a whole time-out more: that is no stall.
    connect(kestal, &Kestal::retrying, this, [this](const QString& what) {
        sinceLastMessage.restart();
        Console::printProgress(QStringLiteral("Retrying the %1…").arg(what));
    });
    connect(kestal, &Kestal::writeDropped, this, [](const QString& what) {
        Console::printError(
            QStringLiteral("Writing the %1 did not complete: the Kestal may hold only part of it.").arg(what));
    });

    // The loop ends on the first of: UnitSearchMs (5000 ms) elapsing, a status change to master,
    // spare or DFU, or the port manager reporting the unit in use; other status changes keep it
    // waiting.
    QEventLoop loop;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(kestal, &Kestal::connectionStatusChange, &loop, [this, &loop] {
        if (unitPresent(*kestal) || kestal->state == Kestal::DFU)
            loop.quit();
    });
    connect(kestal->midiManager(), &MidiManager::unitInUse, &loop, &QEventLoop::quit);
    giveUp.start(UnitSearchMs);
    loop.exec();
    // Only presence on MIDI counts as success; a DFU unit or one in use both give false, and
    // callers read the state to tell them apart.
    return unitPresent(*kestal);
}

// Only answers to the work in hand count: the session pings an idle unit every
// two seconds, and a unit that answers those but has stopped sending the
// records a read waits for would otherwise keep the wait going for ever.
void DeviceLink::noteMessageReceived(const QByteArray& message)
{
    // Unparseable messages and ready pings leave the stall clock running.
    const std::optional<ReceivedFrame> frame = parseReceivedFrame(message);
    if (frame && frame->command != Kestal::EVENT_REFLASHER_PING_KESTAL_READY)
        sinceLastMessage.restart();
}

bool DeviceLink::waitUntilIdle(const std::function<void()>& progress)
{
    // Time-out and stall share one message, quoting AnswerTimeoutMs in whole seconds.
    switch (runUntilIdle(progress)) {
    case WaitResult::Done:
        return true;
    case WaitResult::TimedOut:
    case WaitResult::Stalled:
        Console::printError(QStringLiteral("The Kestal did not answer within %1 seconds. Unplug it, plug it in "
                                           "again and retry; if it keeps happening, try another USB cable or port.")
                                .arg(AnswerTimeoutMs / 1000));
        return false;
    case WaitResult::Lost:
        Console::printError(QStringLiteral("The Kestal was disconnected during the operation. Plug it in again "
                                           "and retry."));
        return false;
    }
    // Reached only for a value outside the handled cases, and treated as failure.
    return false;
}

DeviceLink::WaitResult DeviceLink::runUntilIdle(const std::function<void()>& progress)
{
    QEventLoop loop;
    WaitResult result = WaitResult::Done;
    // finish stores the outcome and quits the loop; the last stored outcome before the loop exits
    // is the one returned.
    const auto finish = [&loop, &result](WaitResult outcome) {
        result = outcome;
        loop.quit();
    };
    const QMetaObject::Connection timeoutWatch =
        connect(kestal, &Kestal::answerTimeout, &loop, [&finish] { finish(WaitResult::TimedOut); });
    QTimer check;
    // A disconnection empties the queue: presence is checked before idleness.
    connect(&check, &QTimer::timeout, &loop, [&] {
        if (progress)
            progress();
        if (!unitPresent(*kestal))
            finish(WaitResult::Lost);
        else if (kestal->isIdle())
            finish(WaitResult::Done);
        else if (sinceLastMessage.hasExpired(StallMs))
            finish(WaitResult::Stalled);
    });
    // Restarted at the start of every wait, so silence before the wait does not count towards
    // StallMs.
    sinceLastMessage.restart();
    check.start(IdleCheckMs);
    loop.exec();
    // Dropped as soon as the loop ends, before finish and result, which its lambda refers to, go
    // out of scope.
    disconnect(timeoutWatch);
    return result;
}

std::function<void()> DeviceLink::setlistReadProgress(const QString& label) const
{
    // The pointer to the session is captured instead of this, so the function works only while the
    // session exists.
    const Kestal* session = kestal;
    return [session, label] {
        const int announced = session->announcedSetlistCount();
        // Nothing is printed until the session knows how many setlists to expect.
        if (announced <= 0)
            return;
        const int received = static_cast<int>(session->kestalData->setlists.size());
        // Shows the setlist being read: with 3 of 5 received it prints "label 4/5...", and min
        // keeps it at 5/5 once all 5 are in.
        Console::printProgress(
            QStringLiteral("%1 %2/%3...").arg(label).arg(std::min(received + 1, announced)).arg(announced));
    };
}

bool DeviceLink::readConfiguration()
{
    kestal->retrieveConfiguration();
    return waitUntilIdle();
}

QString DeviceLink::unitKind(bool master)
{
    return master ? QStringLiteral("master") : QStringLiteral("spare");
}

QString DeviceLink::unitDescription() const
{
    const KestalData& data = *kestal->kestalData;
    return QStringLiteral("serial %1, date code %2, firmware %3, hardware %4")
        .arg(data.serialNumber)
        .arg(data.dateCode)
        .arg(data.fwVersion)
        .arg(data.hwVersion);
}
