#pragma once

#include "configparams.h"
#include "kestalmode.h"
#include "pad.h"
#include "setlist.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <array>

inline constexpr int NoneFunctionId = 0;
inline constexpr int CustomMidiFunctionId = 197;
inline const QString CustomMidiFunctionName = QStringLiteral("->  CUSTOM MIDI");
inline constexpr int TestInputCount = 9;

// The in-memory image of one device, and the vocabulary of pad functions.
class KestalData : public QObject {
    Q_OBJECT

public:
    using FeatureTable = QMap<int, QString>; // function id -> function name, ordered by id

    explicit KestalData(QObject* parent = nullptr);

    void clearData();

    // The function table of each mode that has one.
    static const QMap<KESTAL_MODE, FeatureTable>& modeFeatures();
    // "Unknown Mode" for a mode without a table; empty for an id not in the table.
    static QString findFeatureName(KESTAL_MODE mode, int id);
    // -1 when the mode has no table or the name is not in it. Any text holding
    // the custom-MIDI name resolves to the custom-MIDI id.
    static int findFeatureId(KESTAL_MODE mode, QString name);
    // The function menu offered for a mode's pads: its table's names in id order,
    // so that every entry resolves to its id and every id shows as an entry.
    static QStringList featureMenu(KESTAL_MODE mode);

    ConfigParams config;
    quint32 fwVersion = 0;
    quint32 hwVersion = 0;
    quint32 serialNumber = 0;
    quint32 dateCode = 0;
    QList<setlist> setlists;
    QList<pad> pads;
    std::array<qint32, TestInputCount> testCounters {};
    qint32 testMidiIn = 0;
    QList<pad> defaultPads;

private:
    void addDefaultBank(KESTAL_MODE mode);
    void addDefaultPadToBank();
};
