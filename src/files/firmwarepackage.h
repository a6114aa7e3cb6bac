#pragma once

#include "firmwaresegment.h"

#include <QList>
#include <QMetaType>
#include <QString>

inline constexpr quint32 FlashBaseAddress = 0x08000000;

// A firmware image ready to flash: ordered segments with a version and a type.
struct FirmwarePackage {
    qint32 version = 0;
    QString type;
    QList<FirmwareSegment> segments;
    bool valid = false; // built and verified completely

    qint64 totalSize() const;
    bool hasBootloaderAt(quint32 address) const;
};

// Handed to the flash worker's thread by queued calls.
Q_DECLARE_METATYPE(FirmwarePackage)
