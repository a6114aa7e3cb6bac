// The device session fed arbitrary frames through the simulated ports. The
// input is a list of steps; each step is one frame from the unit or one event
// of the session's own (a timer, a replug).
//
// Step layout: one control byte, one length byte, then that many frame bytes
// (256 times as many when control has bit 0x80, for long records).
//   control & 0x03: 0 the bytes are the whole frame as received
//                   1 the bytes are a payload framed as an answer to the
//                     command the session waits for (so reads go deep)
//                   2 the first byte is the command, the rest its payload
//                   3 a session event chosen by the length byte
#include "fuzzenvironment.h"
#include "kestal.h"
#include "kestaldata.h"
#include "midimanager.h"
#include "simulatedkestal.h"
#include "simulatedportbackend.h"

#include <QMetaObject>

#include <algorithm>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startQuietApplication();
    return 0;
}

namespace {

// The unit on the ports stays silent: every answer comes from the input.
struct Bench {
    SimulatedKestal device;
    SimulatedPortBackend* ports = nullptr;
    std::unique_ptr<Kestal> session;

    Bench()
    {
        device.setSilent(true);
        auto backend = std::make_unique<SimulatedPortBackend>(&device);
        ports = backend.get();
        session = std::make_unique<Kestal>(std::move(backend));
        replug(true);
    }

    // The port poll runs from a timer; the harness runs it at once.
    void pollPorts() { QMetaObject::invokeMethod(session->midiManager(), "portListChange", Qt::DirectConnection); }

    void replug(bool present)
    {
        if (present)
            ports->setPortNames({QStringLiteral("Kestal Spare In")}, {QStringLiteral("Kestal Spare Out")});
        else
            ports->unplug();
        pollPorts();
    }

    // The command the session sent last, as the unit would echo it.
    quint8 awaitedCommand() const
    {
        const QList<QByteArray>& sent = ports->sentFrames();
        return sent.isEmpty() || sent.last().size() < 3 ? 0 : static_cast<quint8>(sent.last().at(2));
    }

    void receive(const QByteArray& frame)
    {
        emit device.frameSent(frame);
        session->processQueue();
    }

    // The idle ping, as the session's ping timer sends it (a private slot).
    void pingTimeout() { QMetaObject::invokeMethod(session.get(), "onPingTimeout", Qt::DirectConnection); }

    void event(quint8 which)
    {
        switch (which % 6) {
        case 0:
            pingTimeout();
            break;
        case 1:
            // The session's own timer slot, private: reached by name as its timer reaches it.
            QMetaObject::invokeMethod(session.get(), "onExpectedMessageTimeout", Qt::DirectConnection);
            break;
        case 2:
            replug(false);
            break;
        case 3:
            replug(true);
            break;
        case 4:
            session->transferPads(session->kestalData->pads);
            break;
        default:
            session->transferSetlist(session->kestalData->setlists);
            break;
        }
        session->processQueue();
    }
};

QByteArray answerFrame(quint8 command, const QByteArray& payload)
{
    return QByteArray(1, static_cast<char>(SysexStart)) + static_cast<char>(SysexHeader) + static_cast<char>(command)
        + payload + static_cast<char>(SysexEnd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bench bench;
    bench.pingTimeout();
    bench.session->processQueue();
    size_t position = 0;
    while (position + 2 <= size) {
        const quint8 control = data[position];
        const size_t length = data[position + 1] * ((control & 0x80) ? 256u : 1u);
        position += 2;
        if ((control & 0x03) == 3) {
            bench.event(data[position - 1]);
            continue;
        }
        const size_t available = std::min(length, size - position);
        QByteArray bytes = inputBytes(data + position, available);
        position += available;
        switch (control & 0x03) {
        case 0:
            bench.receive(bytes);
            break;
        case 1:
            bench.receive(answerFrame(bench.awaitedCommand(), bytes));
            break;
        default:
            if (!bytes.isEmpty())
                bench.receive(answerFrame(static_cast<quint8>(bytes.at(0)), bytes.mid(1)));
            break;
        }
    }
    return 0;
}
