#pragma once

#include "sysexcodec.h"

#include <QByteArray>
#include <QList>
#include <QObject>

// The program's model of one device: the command queue and the conversation.
class Kestal : public QObject {
    Q_OBJECT

public:
    // Device command codes.
    enum EVENT_LIST_V1 {
        EVENT_REFLASHER_PING_KESTAL_READY = 43,
        EVENT_SET_SETLIST_ERASE_ALL = 44,
        EVENT_SET_SETLIST_ERASE = 45,
        EVENT_SET_SETLIST_NAME = 46,
        EVENT_SET_SETLIST_TRACK = 47,
        EVENT_SET_SETLIST_EOT = 48,
        EVENT_SET_SETLIST_SAVE = 49,
        EVENT_GET_SETLISTS = 50,
        EVENT_GET_SETLIST_NAME = 51,
        EVENT_GET_SETLIST_TRACK = 52,
        EVENT_GET_SETLIST_EOT = 53,
        EVENT_GET_SETLIST_NUMBER = 54,
        EVENT_SET_PARAMETERS = 55,
        EVENT_GET_PARAMETERS = 56,
        EVENT_GET_SERIAL_NUMBER = 57,
        EVENT_SET_SERIAL_NUMBER = 58,
        EVENT_GET_FW_VERSION = 59,
        EVENT_GET_HW_VERSION = 60,
        EVENT_GET_DATE_CODE = 61,
        EVENT_SET_DATE_CODE = 62,
        EVENT_SET_BUTTON = 63,
        EVENT_SET_BUTTON_SAVE = 64,
        EVENT_GET_BUTTON_NUMBER = 65,
        EVENT_GET_BUTTON = 66,
        EVENT_TEST_MODE = 67,
    };
    Q_ENUM(EVENT_LIST_V1)

    // What the window shows.
    enum KESTAL_STATE {
        MASTER = 0,
        SPARE = 1,
        DFU = 2,
        DFU_FLASHING = 3,
        DISCONNECTED = 4,
        DFU_WAIT = 5,
    };
    Q_ENUM(KESTAL_STATE)

    explicit Kestal(bool isVirtual, int apiVersion, QObject* parent = nullptr);

    // Appends the command with its arguments to the queue; nothing is sent at once.
    template <typename... Args>
    void constructAndSendCommand(int command, const Args&... args)
    {
        commandQueue.append(buildInternalMessage(command, args...));
    }

    const QList<QByteArray>& queuedCommands() const { return commandQueue; }

private:
    QList<QByteArray> commandQueue;
    int apiVersion = 0;
    bool isVirtual = false;
};
