#pragma once

#include "kestal.h"
#include "kestaldata.h"

#include <QString>

#include <array>
#include <optional>

// Decisions of the window that need no widget: what the status shows for a
// state, whether the connected unit can be edited, what the update page says.

// Where the programmer library ships with the program (Windows), a failure to
// load it is reported at start. Elsewhere users install it themselves: the
// update page shows the reason, and the box opens when an update is asked for.
#ifdef Q_OS_WIN
inline constexpr bool DfuUnavailableBoxAtStart = true;
#else
inline constexpr bool DfuUnavailableBoxAtStart = false;
#endif

// The update page's line when the update system could not start.
QString dfuUnavailableText(const QString& reason);

// What the left column's status row shows.
struct StatusDisplay {
    QString icon; // resource path
    QString text;
    bool showConnectUsbB; // the update page's "CONNECT USB B TO UPDATE"
};
// Empty for a state outside the six known values.
std::optional<StatusDisplay> statusDisplayFor(int state, bool updatePageChecked);

inline constexpr quint32 OldestCompatibleFirmware = 553;
inline constexpr quint32 OldestKnownFirmware = 533;

// Whether the unit on the ports can be shown and written by this program.
struct DeviceCompatibility {
    bool present = false;    // MASTER or SPARE
    bool compatible = false; // present and new enough: transfers allowed
    bool tooOld = false;     // present with a firmware from 533 to 552
};
DeviceCompatibility compatibilityOf(int state, quint32 firmwareVersion);

// The notice shown over a data page in device mode when the unit cannot be shown.
QString incompatibilityText(const DeviceCompatibility& compatibility);

// The update page's line about the loaded firmware; empty when none is loaded.
QString versionLoadedText(bool firmwareLoaded, int loadedVersion, quint32 deviceVersion);

// The service page's test-mode readings, one line per pad, then the MIDI input.
QString testReadingsText(const std::array<qint32, TestInputCount>& pads, qint32 midiIn);

// A message box text centred on its lines.
QString centred(const QString& html);
