#pragma once

#include "configparams.h"
#include "midistatusmessage.h"
#include "pad.h"
#include "setlist.h"

#include <QList>
#include <QString>
#include <QStringList>

// Compares what was written to a unit with what it gave back, field by field.
// Each difference is one line, for example:
//   setlist 3 track 17 name: sent "Café" read back "Cafe"
// Setlists, tracks and pads are numbered from 1, as the window shows them.
class ReadBackCheck {
public:
    void compareSetlists(const QList<setlist>& sent, const QList<setlist>& readBack);
    void comparePads(const QList<pad>& sent, const QList<pad>& readBack);
    void compareConfiguration(const ConfigParams& sent, const ConfigParams& readBack);

    const QStringList& differences() const { return found; }
    // At most `limit` differences, then "and N more" for the rest.
    QStringList summary(int limit) const;

private:
    void compareTrack(const QString& where, const track& sent, const track& readBack);
    void comparePad(const QString& where, const pad& sent, const pad& readBack);
    void compareMessage(const QString& where, const midiStatusMessage& sent, const midiStatusMessage& readBack);
    void compareCount(const QString& where, const QString& what, qsizetype sent, qsizetype readBack);
    void compareText(const QString& where, const QString& sent, const QString& readBack);
    void compareNumber(const QString& where, qint64 sent, qint64 readBack);

    QStringList found;
};
