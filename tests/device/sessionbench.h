#pragma once

#include "kestal.h"
#include "midimanager.h"
#include "simulatedkestal.h"
#include "simulatedportbackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

// A device session wired to a simulated unit through in-process ports, with
// short timers so that a conversation runs in milliseconds.
struct SessionBench {
    SimulatedKestal device;
    SimulatedPortBackend* ports = nullptr;
    std::unique_ptr<Kestal> kestal;

    explicit SessionBench(int pingIntervalMs = 100, int answerTimeoutMs = AnswerTimeoutMs)
    {
        auto backend = std::make_unique<SimulatedPortBackend>(&device);
        ports = backend.get();
        kestal = std::make_unique<Kestal>(std::move(backend));
        kestal->midiManager()->setPollInterval(10);
        kestal->setPingInterval(pingIntervalMs);
        kestal->setAnswerTimeout(answerTimeoutMs);
    }

    void plug(const QString& inputName = QStringLiteral("Kestal Spare In"),
              const QString& outputName = QStringLiteral("Kestal Spare Out"))
    {
        ports->setPortNames({inputName}, {outputName});
    }

    // Calls the action as soon as the condition holds, between two events of
    // the conversation, as a user's click lands between two answers.
    static void whenTrue(const std::function<bool()>& condition, const std::function<void()>& action,
                         int timeoutMs = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            QVERIFY2(!clock.hasExpired(timeoutMs), "the moment for the action never came");
            QCoreApplication::processEvents();
        }
        action();
    }

    // Command bytes of the frames sent so far.
    QList<int> sentCommands() const
    {
        QList<int> commands;
        for (const QByteArray& frame : ports->sentFrames())
            commands.append(static_cast<quint8>(frame.at(2)));
        return commands;
    }

    // Payloads (between the command byte and the end byte) of the frames sent with one command.
    QList<QByteArray> sentPayloads(int command) const
    {
        QList<QByteArray> payloads;
        for (const QByteArray& frame : ports->sentFrames()) {
            if (static_cast<quint8>(frame.at(2)) == command)
                payloads.append(frame.mid(3, frame.size() - 4));
        }
        return payloads;
    }
};
