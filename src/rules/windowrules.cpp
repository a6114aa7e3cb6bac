/*
 * Maps device states and version numbers to what the window shows: the status row's icon and text,
 * whether the attached unit is present, compatible or too old, and the texts of the update and
 * service pages. Each function depends only on its arguments.
 */
#include "windowrules.h"

std::optional<StatusDisplay> statusDisplayFor(int state, bool updatePageChecked)
{
    const QString connected = QStringLiteral(":/icons/connected.svg");
    const QString warning = QStringLiteral(":/icons/warning.svg");
    switch (state) {
    case Kestal::MASTER:
        // Only MASTER changes with the update page: there the row asks for USB B and sets
        // showConnectUsbB.
        if (updatePageChecked)
            return StatusDisplay {QStringLiteral(":/icons/connect_spare.svg"), QStringLiteral("Connect USB B"), true};
        return StatusDisplay {connected, QStringLiteral("Connected"), false};
    case Kestal::SPARE:
        return StatusDisplay {connected, QStringLiteral("Connected"), false};
    case Kestal::DFU:
        return StatusDisplay {connected, QStringLiteral("(DFU) Connected"), false};
    case Kestal::DFU_FLASHING:
        return StatusDisplay {warning, QStringLiteral("Updating..."), false};
    case Kestal::DISCONNECTED:
        return StatusDisplay {QStringLiteral(":/icons/not connected.svg"), QStringLiteral("Disconnected"), false};
    case Kestal::DFU_WAIT:
        return StatusDisplay {warning, QStringLiteral("Entering DFU mode..."), false};
    default:
        return std::nullopt;
    }
}

DeviceCompatibility compatibilityOf(int state, quint32 firmwareVersion)
{
    DeviceCompatibility result;
    result.present = state == Kestal::MASTER || state == Kestal::SPARE;
    if (!result.present)
        return result;
    // Firmware 553 or later is compatible, and 533 to 552 is marked too old. Below 533, including
    // 0, neither flag is set.
    result.compatible = firmwareVersion >= OldestCompatibleFirmware;
    result.tooOld = !result.compatible && firmwareVersion >= OldestKnownFirmware;
    return result;
}

QString incompatibilityText(const DeviceCompatibility& compatibility)
{
    if (!compatibility.present)
        return QStringLiteral("Kestal not connected");
    if (compatibility.tooOld)
        return QStringLiteral("Kestal firmware version not compatible with Configurator");
    // A unit that is present, not too old and yet not compatible has a version below 533, which
    // this text reads as a version not yet retrieved.
    return QStringLiteral("Version not yet retrieved from Kestal...");
}

QString versionLoadedText(bool firmwareLoaded, int loadedVersion, quint32 deviceVersion)
{
    if (!firmwareLoaded)
        return {};
    // A zero on either side means that version is unknown, so no comparison is worded.
    if (loadedVersion == 0 || deviceVersion == 0)
        return QStringLiteral("Valid version loaded.");
    // Both values are widened to 64 bits so the int and the quint32 compare as numbers, and equal
    // versions take the update wording. A loaded 560 over a device at 570 reads "about to
    // downgrade from v570 to v560".
    const QString lead = qint64(loadedVersion) < qint64(deviceVersion)
        ? QStringLiteral("Valid version loaded. Warning - about to downgrade from v")
        : QStringLiteral("Valid version loaded. Click Update to flash from v");
    return lead + QString::number(deviceVersion) + QStringLiteral(" to v") + QString::number(loadedVersion);
}

QString testReadingsText(const std::array<qint32, TestInputCount>& pads, qint32 midiIn)
{
    QString text;
    for (int i = 0; i < TestInputCount; ++i)
        text += QStringLiteral("Pad[%1]: %2\n").arg(i).arg(pads[size_t(i)]);
    return text + QStringLiteral("Midi in: ") + QString::number(midiIn);
}

QString dfuUnavailableText(const QString& reason)
{
    return QStringLiteral("Firmware updates are unavailable: %1\nSee \"Firmware updates on Linux\" in the README.")
        .arg(reason);
}

QString centred(const QString& html)
{
    return QStringLiteral("<p align='center'>%1</p>").arg(html);
}
