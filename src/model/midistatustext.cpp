#include "midistatustext.h"

#include "kestaldata.h"

#include <QStringList>

QString serializeMidiStatusMessage(const midiStatusMessage& message)
{
    return QStringLiteral("%1;%2;%3;%4;%5")
        .arg(message.note)
        .arg(message.channel + 1)
        .arg(message.value)
        .arg(message.cc)
        .arg(message.active);
}

midiStatusMessage deserializeMidiStatusMessage(const QString& text)
{
    QString stripped = text;
    stripped.remove(CustomMidiFunctionName).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    const QStringList parts = stripped.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    const auto partValue = [&parts](int index) { return parts.at(index).toInt(); };

    midiStatusMessage message;
    if (parts.size() > 0)
        message.note = partValue(0);
    if (parts.size() > 1)
        message.channel = partValue(1) - 1;
    if (parts.size() > 2)
        message.value = partValue(2);
    if (parts.size() > 3)
        message.cc = partValue(3);
    if (parts.size() > 4)
        message.active = partValue(4) >= 1 ? 1 : 0;
    return message;
}
