#pragma once

#include <QByteArray>
#include <QString>

// One piece of a firmware image and the flash address it belongs at.
struct FirmwareSegment {
    quint32 address = 0;
    QByteArray data;
    QByteArray sha256; // expected digest of data; empty when the manifest gives none
    QString name;
};
