#pragma once

#include "windowrules.h"

#include <QString>

#include <array>
#include <optional>

class Kestal;

// The pages of the window's stack, in their order.
enum class WindowPage { Home = 0, Update, Setlists, Pads, Configuration, Service, Library, Compare };

// Which data set is on screen: the computer's working copy, editable, or the
// connected unit's, read-only.
enum class DataMode { Computer = 0, Device = 1 };

// The title over a page.
QString pageTitle(WindowPage page);

// What the window knows beyond the device session.
struct WindowFacts {
    DataMode dataMode = DataMode::Computer;
    WindowPage page = WindowPage::Home;
    bool firmwareLoaded = false;
    int loadedFirmwareVersion = 0;
    QString dfuUnavailableReason; // empty while the update system runs
};

// The connected unit's identity as the configuration page shows it.
struct UnitIdentity {
    quint32 serialNumber = 0;
    quint32 dateCode = 0;
    quint32 fwVersion = 0;
    quint32 hwVersion = 0;
};

// Everything the pages and the window's chrome show, as values.
struct ScreenState {
    int deviceState = 0;
    bool readOnly = false;
    WindowPage page = WindowPage::Home;
    DeviceCompatibility device;
    // The left column's status row; empty for a state outside the known ones.
    std::optional<StatusDisplay> status;
    QString versionText;
    bool flashEnabled = false;
    bool flashing = false;
    // An update is under way: the unit waits for or takes the firmware.
    bool updating = false;
    bool dataPage = false;
    // Device mode over a unit that cannot be shown: the data pages show a notice instead.
    bool unusable = false;
    UnitIdentity identity;
    QString testText;
};

ScreenState screenStateOf(const Kestal& device, const WindowFacts& facts);

// What a file dropped on the window is taken for.
enum class DroppedFile {
    Binary,       // shown on the service page
    LoadedBinary, // shown on the service page and loaded for an update
    Manifest,
    Container, // a firmware package, loaded for an update
    ServiceKey,
    Ignored,
};
DroppedFile droppedFileKind(const QString& fileName, bool serviceUnlocked);
