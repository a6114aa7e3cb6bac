/*
 * Gathers the device session and the window's facts into one ScreenState value for the pages and
 * the window's chrome to display, and classifies files dropped on the window. screenStateOf reads
 * the device's state and its KestalData, then relies on the window rules for compatibility, the
 * status row and the update page's texts. It dereferences device.kestalData, so that pointer has
 * to be set.
 */
#include "screenstate.h"

#include "kestal.h"
#include "kestaldata.h"

#include <QFileInfo>
#include <QStringList>

namespace {

const QString ServiceKeyFileName = QStringLiteral("maint.access");

// Without a unit the service page keeps saying that test mode is off.
QString testText(int state, const KestalData& data)
{
    // While the unit is disconnected or waiting for DFU, no readings are shown; any other state
    // shows the pad counters and the MIDI input held in the data.
    if (state == Kestal::DISCONNECTED || state == Kestal::DFU_WAIT)
        return QStringLiteral("Test mode inactivated");
    return testReadingsText(data.testCounters, data.testMidiIn);
}

} // namespace

ScreenState screenStateOf(const Kestal& device, const WindowFacts& facts)
{
    const KestalData& data = *device.kestalData;
    ScreenState screen;
    screen.deviceState = device.state;
    screen.readOnly = facts.dataMode == DataMode::Device;
    screen.page = facts.page;
    screen.device = compatibilityOf(device.state, data.fwVersion);
    // The page, not the update button: the buttons' checked states follow the page.
    screen.status = statusDisplayFor(device.state, facts.page == WindowPage::Update);
    // Where the DFU failure is reported in a box at start, the reason is not repeated here and the
    // loaded-version line shows instead.
    if (!DfuUnavailableBoxAtStart && !facts.dfuUnavailableReason.isEmpty())
        screen.versionText = dfuUnavailableText(facts.dfuUnavailableReason);
    else
        screen.versionText = versionLoadedText(facts.firmwareLoaded, facts.loadedFirmwareVersion, data.fwVersion);
    // Flashing needs both a loaded firmware and a unit in SPARE or DFU state; MASTER alone is not
    // enough.
    const bool canFlash = device.state == Kestal::SPARE || device.state == Kestal::DFU;
    screen.flashEnabled = facts.firmwareLoaded && canFlash;
    screen.flashing = device.state == Kestal::DFU_FLASHING;
    screen.updating = device.state == Kestal::DFU_WAIT || screen.flashing;
    screen.dataPage =
        facts.page == WindowPage::Setlists || facts.page == WindowPage::Pads || facts.page == WindowPage::Configuration;
    // Only device mode can be unusable; the computer's copy stays editable whatever unit is
    // attached.
    screen.unusable = screen.readOnly && !screen.device.compatible;
    screen.identity = {data.serialNumber, data.dateCode, data.fwVersion, data.hwVersion};
    screen.testText = testText(device.state, data);
    return screen;
}

DroppedFile droppedFileKind(const QString& fileName, bool serviceUnlocked)
{
    const QFileInfo info(fileName);
    // The service key is recognised by its exact file name, before any suffix is checked.
    if (info.fileName() == ServiceKeyFileName)
        return DroppedFile::ServiceKey;
    const QString suffix = info.suffix();
    // Suffixes are compared case-sensitively, so "FW.BIN" is ignored.
    if (suffix == QLatin1String("bin") || suffix == QLatin1String("hex"))
        return serviceUnlocked ? DroppedFile::LoadedBinary : DroppedFile::Binary;
    if (suffix == QLatin1String("json"))
        return DroppedFile::Manifest;
    if (suffix == QLatin1String("kbf"))
        return DroppedFile::Container;
    return DroppedFile::Ignored;
}

QString pageTitle(WindowPage page)
{
    static const QStringList titles = {QStringLiteral("HOME"),          QStringLiteral("UPDATE"),
                                       QStringLiteral("SETLISTS"),      QStringLiteral("PADS"),
                                       QStringLiteral("CONFIGURATION"), QStringLiteral("DEBUG"),
                                       QStringLiteral("LIBRARY"),       QStringLiteral("COMPARE")};
    // The titles follow the enum's order; value() gives an empty string for an index outside the
    // list.
    return titles.value(int(page));
}
