/*
 * Works out why no Kestal can be used and how to fix it. gather collects facts from the MIDI
 * manager and the RtMidi build. On Linux it also checks the ALSA sequencer, the udev rule folders
 * and the sysfs USB entries; on Windows it uses the driver installer's DFU check instead. diagnose
 * turns the facts into findings, each a cause with a fix. report, causeLine and unitNamingLine
 * render them as text. Diagnosis runs MIDI system, then ports, then USB, and skips the port checks
 * when no MIDI system is usable, because they would only restate that cause.
 */
#include "kestaldoctor.h"

#include "kestal.h"
#include "midimanager.h"
#include "rtmidiportbackend.h"
#include "windriverinstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString AlsaSequencerPath = QStringLiteral("/dev/snd/seq");
const QString UsbDevicesPath = QStringLiteral("/sys/bus/usb/devices");
// Compared with the sysfs idVendor and idProduct text; only the product is lowercased before the
// comparison.
const QString DfuVendor = QStringLiteral("0483");
const QString DfuProduct = QStringLiteral("df11");
// Compared with the manager's API name to tell when JACK is the API in use.
const QString Jack = QStringLiteral("jack");
// Where udev reads rules, in its own order.
const QStringList UdevRuleFolders = {QStringLiteral("/etc/udev/rules.d"), QStringLiteral("/run/udev/rules.d"),
                                     QStringLiteral("/usr/local/lib/udev/rules.d"),
                                     QStringLiteral("/usr/lib/udev/rules.d"), QStringLiteral("/lib/udev/rules.d")};

// Takes the file name from KestalDoctor::RuleFileName, so the advice names the same file that the
// rule check looks for.
const QString InstallRule =
    QStringLiteral("Install the folvar-configurator package, or copy %1 (in the source's packaging/linux folder) to "
                   "/etc/udev/rules.d/ and run \"sudo udevadm control --reload\"")
        .arg(QLatin1String(KestalDoctor::RuleFileName));

// On Unix, access() checks the real user's read and write rights, including group rights such as
// those of the audio group; elsewhere only the writable flag is tested.
bool mayReadAndWrite(const QString& path)
{
#ifdef Q_OS_UNIX
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
#else
    return QFileInfo(path).isWritable();
#endif
}

// Reads one sysfs attribute and trims its trailing newline; a missing or unreadable file gives an
// empty string.
QString readSysfsValue(const QDir& device, const QString& name)
{
    QFile file(device.filePath(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
}

// A substring match that ignores case, so a system port name such as "Kestal Master MIDI 1" counts
// as a Kestal port.
bool isKestalPort(const QString& name)
{
    const QList<QString> accepted = Kestal::acceptedDeviceNames();
    return std::any_of(accepted.cbegin(), accepted.cend(),
                       [&name](const QString& kestal) { return name.contains(kestal, Qt::CaseInsensitive); });
}

bool anyKestalPort(const QStringList& names)
{
    return std::any_of(names.cbegin(), names.cend(), isKestalPort);
}

// Example: an empty list prints "none", and two names print "A, B".
QString listed(const QStringList& names)
{
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}

QString yesNo(bool value, const char* yes, const char* no)
{
    return QString::fromLatin1(value ? yes : no);
}

} // namespace

// The platform is set first because both gather steps branch on it. dfuSeenBySession is ORed in
// after the USB scan, so it can add presence that the scan missed but can never remove it.
KestalDoctor::Facts KestalDoctor::gather(const MidiManager& manager, bool dfuSeenBySession)
{
    Facts facts;
#if defined(Q_OS_LINUX)
    facts.platform = Platform::Linux;
#elif defined(Q_OS_WIN)
    facts.platform = Platform::Windows;
#endif
    gatherMidiSystem(facts);
    facts.apiInUse = manager.apiName();
    facts.portListError = manager.portListError();
    facts.inputPorts = manager.inputPortNames();
    facts.outputPorts = manager.outputPortNames();
    facts.unitConnected = manager.isConnected();
    facts.bannedPorts = manager.bannedPortNames();
    facts.openError = manager.openError();
    gatherUsb(facts);
    facts.dfuDevicePresent = facts.dfuDevicePresent || dfuSeenBySession;
    return facts;
}

void KestalDoctor::gatherMidiSystem(Facts& facts)
{
    facts.compiledApis = RtMidiPortBackend::compiledApiNames();
    // Off Linux only the compiled API names are gathered; the sequencer and JACK facts keep their
    // defaults.
    if (facts.platform != Platform::Linux)
        return;
    facts.alsaSequencerPresent = QFileInfo::exists(AlsaSequencerPath);
    // Usable requires present, so a missing node is never reported as present but unusable.
    facts.alsaSequencerUsable = facts.alsaSequencerPresent && mayReadAndWrite(AlsaSequencerPath);
    facts.jackServerRunning = RtMidiPortBackend::jackServerRunning();
}

void KestalDoctor::gatherUsb(Facts& facts)
{
    // On Windows, USB always counts as visible. NotPresent means absent, Ready means present and
    // accessible, and any other state means present without access.
    if (facts.platform == Platform::Windows) {
        const WinDriverInstaller::DfuPresence presence = WinDriverInstaller::dfuDeviceState();
        facts.usbVisible = true;
        facts.dfuDevicePresent = presence != WinDriverInstaller::NotPresent;
        facts.dfuDeviceAccessible = presence == WinDriverInstaller::Ready;
        return;
    }
    if (facts.platform != Platform::Linux)
        return;
    // Every folder is checked, but the flag stays true once any of them holds the rule file.
    for (const QString& folder : UdevRuleFolders)
        facts.dfuRuleInstalled = facts.dfuRuleInstalled || QFileInfo::exists(folder + QLatin1Char('/') + RuleFileName);
    const QDir devices(UsbDevicesPath);
    facts.usbVisible = devices.exists();
    // Each sysfs USB device folder is a candidate; only those with the DFU vendor and product get
    // past this check.
    for (const QString& name : devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir device(devices.filePath(name));
        if (readSysfsValue(device, QStringLiteral("idVendor")) != DfuVendor
            || readSysfsValue(device, QStringLiteral("idProduct")).toLower() != DfuProduct)
            continue;
        // Builds the usbfs node from the bus and device numbers, zero-padded to three digits:
        // busnum 1 and devnum 7 give /dev/bus/usb/001/007.
        const QString node =
            QStringLiteral("/dev/bus/usb/%1/%2")
                .arg(readSysfsValue(device, QStringLiteral("busnum")).toInt(), 3, 10, QLatin1Char('0'))
                .arg(readSysfsValue(device, QStringLiteral("devnum")).toInt(), 3, 10, QLatin1Char('0'));
        facts.dfuDevicePresent = true;
        // Stays true once any matching device's node can be read and written, so with two DFU
        // units one usable one is enough.
        facts.dfuDeviceAccessible = facts.dfuDeviceAccessible || mayReadAndWrite(node);
    }
}

// No API started, or the one that did is JACK without a server: RtMidi then
// lists no port at all, and every other cause is hidden behind this one.
bool KestalDoctor::midiSystemMissing(const Facts& facts)
{
    // Example: "jack" without a running server counts as missing; "jack" with a server, or any
    // other non-empty name, does not.
    return facts.apiInUse.isEmpty() || (facts.apiInUse == Jack && !facts.jackServerRunning);
}

// causeLine shows only the first finding, so this order puts MIDI-system causes before port causes
// and the USB findings last.
QList<KestalDoctor::Finding> KestalDoctor::diagnose(const Facts& facts)
{
    QList<Finding> findings;
    diagnoseMidiSystem(facts, findings);
    if (!midiSystemMissing(facts))
        diagnosePorts(facts, findings);
    diagnoseUsb(facts, findings);
    return findings;
}

void KestalDoctor::diagnoseMidiSystem(const Facts& facts, QList<Finding>& findings)
{
    // The branches form one chain, so at most one MIDI-system finding is added; a build with no
    // API outranks the rest.
    if (facts.compiledApis.isEmpty()) {
        findings.append({QStringLiteral("The MIDI library (RtMidi) was built without any MIDI system."),
                         QStringLiteral("Install your system's RtMidi package, which supports ALSA and JACK, "
                                        "then start the program again.")});
    } else if (midiSystemMissing(facts) && facts.platform == Platform::Linux) {
        // On Linux, a sequencer node closed to this user is told apart from no MIDI system at all.
        if (facts.alsaSequencerPresent && !facts.alsaSequencerUsable) {
            findings.append({QStringLiteral("This user may not use the ALSA sequencer (/dev/snd/seq)."),
                             QStringLiteral("Add the user to the group \"audio\" (sudo usermod -aG audio $USER), "
                                            "log out and in again, then start the program again.")});
        } else {
            findings.append(
                {QStringLiteral("No MIDI system is running: no ALSA sequencer and no JACK server."),
                 QStringLiteral("Load the ALSA sequencer (sudo modprobe snd-seq) or start a JACK server (for "
                                "example with QjackCtl), then start the program again.")});
        }
    } else if (midiSystemMissing(facts)) {
        // Off Linux there are no sequencer facts to separate the causes, so a general finding is
        // given.
        findings.append({QStringLiteral("No MIDI system could be used."),
                         QStringLiteral("Start the program again; if this stays, restart the computer.")});
    } else if (!facts.portListError.isEmpty()) {
        findings.append({QStringLiteral("The MIDI system cannot list its ports."),
                         QStringLiteral("It said: \"%1\". Restart the MIDI system or the computer, then start the "
                                        "program again.")
                             .arg(facts.portListError)});
    }
}

void KestalDoctor::diagnosePorts(const Facts& facts, QList<Finding>& findings)
{
    // With a unit connected, its silence is the only port finding; the listing checks below are
    // skipped.
    if (facts.unitConnected) {
        if (facts.unitSilent) {
            findings.append({QStringLiteral("The Kestal is on the MIDI ports but does not answer."),
                             QStringLiteral("Unplug it and plug it in again; if this stays, try another USB cable "
                                            "or port.")});
        }
        return;
    }
    const bool kestalIn = anyKestalPort(facts.inputPorts);
    const bool kestalOut = anyKestalPort(facts.outputPorts);
    // Ports that failed to open come first: such a port can be listed and still be unusable. The
    // open error, when there is one, is quoted in the fix.
    if (!facts.bannedPorts.isEmpty()) {
        QString fix = QStringLiteral("Close the other programs that may hold the Kestal (another Folvar "
                                     "Configurator window, a music program), then unplug the Kestal and plug it "
                                     "in again.");
        if (!facts.openError.isEmpty())
            fix += QStringLiteral(" The MIDI system said: \"%1\".").arg(facts.openError);
        findings.append({QStringLiteral("The Kestal's ports could not be opened: used by another program?"), fix});
    } else if (kestalIn && kestalOut) {
        findings.append({QStringLiteral("The Kestal's ports are listed but not open yet."),
                         QStringLiteral("Wait a moment; if this stays, unplug the Kestal and plug it in again.")});
    } else if (kestalIn || kestalOut) {
        // Example: a Kestal input listed without its output gives "Only the Kestal's input port is
        // listed, not both."
        findings.append(
            {QStringLiteral("Only the Kestal's %1 port is listed, not both.")
                 .arg(QLatin1String(kestalIn ? "input" : "output")),
             QStringLiteral("Unplug the Kestal and plug it in again. With JACK, check that the ALSA MIDI bridge "
                            "shows both of its ports.")});
    } else if (!facts.dfuDevicePresent) {
        QString fix = QStringLiteral("Check that the Kestal is switched on and plugged in with a USB data cable "
                                     "(some cables only charge); try another USB port on the computer itself "
                                     "rather than on a hub.");
        if (facts.apiInUse == Jack) {
            fix += QStringLiteral(" With JACK, the Kestal shows only through an ALSA MIDI bridge: start JACK with "
                                  "its ALSA MIDI driver (jackd -X seq) or run \"a2jmidid -e\".");
        }
        findings.append({QStringLiteral("No Kestal is on the MIDI ports."), fix});
    }
}

void KestalDoctor::diagnoseUsb(const Facts& facts, QList<Finding>& findings)
{
    // Nothing about USB is reported while a unit is on MIDI, not even a missing udev rule.
    if (facts.unitConnected)
        return;
    if (facts.dfuDevicePresent) {
        findings.append(
            {QStringLiteral("The Kestal is in firmware update (DFU) mode: it is on USB, not on MIDI."),
             QStringLiteral("An update was probably cut short. Finish it on the Update page (or with \"kestalctl "
                            "flash FILE.kbf\"), or unplug the Kestal and plug it in again to start its firmware.")});
    }
    const bool onLinux = facts.platform == Platform::Linux;
    // Access is only judged when the scan could look at USB. On Windows the cause is a missing
    // driver; on Linux it is either a missing rule or one that has not applied yet.
    if (facts.dfuDevicePresent && facts.usbVisible && !facts.dfuDeviceAccessible) {
        if (facts.platform == Platform::Windows) {
            findings.append({QStringLiteral("The Kestal in DFU mode has no USB driver."),
                             QStringLiteral("Install the driver from the Update page (it asks for administrator "
                                            "rights), then unplug the Kestal and plug it in again.")});
        } else if (onLinux && !facts.dfuRuleInstalled) {
            findings.append({QStringLiteral("This user may not use the Kestal in DFU mode (USB 0483:df11): the udev "
                                            "rule is not installed."),
                             InstallRule + QStringLiteral("; then unplug the Kestal and plug it in again.")});
        } else if (onLinux) {
            findings.append({QStringLiteral("This user may not use the Kestal in DFU mode (USB 0483:df11), although "
                                            "the udev rule is installed."),
                             QStringLiteral("Unplug the Kestal and plug it in again so that the rule applies. The "
                                            "rule gives the device to the user at the computer's own screen, not "
                                            "to a remote (SSH) session.")});
        }
    } else if (onLinux && !facts.dfuRuleInstalled) {
        // With no DFU unit to judge, a missing rule on Linux is still reported, because a later
        // update would need root.
        findings.append({QStringLiteral("The udev rule for firmware updates is not installed: an update would need "
                                        "root."),
                         InstallRule + QLatin1Char('.')});
    }
}

QStringList KestalDoctor::report(const Facts& facts, const QList<Finding>& findings, const QString& unitLine)
{
    // The fact lines always come first, then either the numbered findings or the single all-clear
    // line.
    return factLines(facts, unitLine) + findingLines(findings);
}

QStringList KestalDoctor::factLines(const Facts& facts, const QString& unitLine)
{
    QStringList lines;
    lines.append(QStringLiteral("MIDI system:"));
    if (facts.platform == Platform::Linux) {
        // Three cases: missing, present and usable, or present but closed to this user.
        lines.append(QStringLiteral("  ALSA sequencer (/dev/snd/seq): %1")
                         .arg(!facts.alsaSequencerPresent ? QStringLiteral("missing")
                                  : facts.alsaSequencerUsable
                                  ? QStringLiteral("present")
                                  : QStringLiteral("present, but this user may not use it")));
        lines.append(QStringLiteral("  JACK server: %1").arg(yesNo(facts.jackServerRunning, "running", "not running")));
    }
    lines.append(QStringLiteral("  MIDI APIs built in: %1").arg(listed(facts.compiledApis)));
    lines.append(QStringLiteral("  MIDI API in use: %1")
                     .arg(facts.apiInUse.isEmpty() ? QStringLiteral("none") : facts.apiInUse));
    lines.append(QStringLiteral("MIDI ports:"));
    lines.append(QStringLiteral("  Inputs: %1").arg(listed(facts.inputPorts)));
    lines.append(QStringLiteral("  Outputs: %1").arg(listed(facts.outputPorts)));
    if (!facts.bannedPorts.isEmpty())
        lines.append(QStringLiteral("  Failed to open: %1").arg(listed(facts.bannedPorts)));
    lines.append(QStringLiteral("USB:"));
    // Without a USB tree to scan, an absent unit reads as "cannot be looked for" rather than "not
    // present"; only the session's own sighting can show it as present.
    if (!facts.usbVisible) {
        lines.append(QStringLiteral("  Kestal in DFU mode (0483:df11): %1")
                         .arg(yesNo(facts.dfuDevicePresent, "present", "cannot be looked for on this system")));
    } else {
        lines.append(QStringLiteral("  Kestal in DFU mode (0483:df11): %1")
                         .arg(!facts.dfuDevicePresent         ? QStringLiteral("not present")
                                  : facts.dfuDeviceAccessible ? QStringLiteral("present, usable")
                                                              : QStringLiteral("present, not usable by this user")));
    }
    if (facts.platform == Platform::Linux) {
        lines.append(
            QStringLiteral("  udev rule %1: %2")
                .arg(QLatin1String(RuleFileName), yesNo(facts.dfuRuleInstalled, "installed", "not installed")));
    }
    // The caller's unit line replaces "found" only when a unit is connected and the line is not
    // empty.
    const bool named = facts.unitConnected && !unitLine.isEmpty();
    lines.append(QStringLiteral("Kestal: %1").arg(named ? unitLine : yesNo(facts.unitConnected, "found", "not found")));
    return lines;
}

QStringList KestalDoctor::findingLines(const QList<Finding>& findings)
{
    // With no findings, the list is only the all-clear line, without a heading.
    if (findings.isEmpty())
        return {QStringLiteral("Nothing stands in the way.")};
    QStringList lines;
    lines.append(QStringLiteral("Causes and fixes:"));
    // Numbered from 1; each "Fix:" line is indented to line up with the cause text above it.
    for (qsizetype index = 0; index < findings.size(); ++index) {
        lines.append(QStringLiteral("  %1. %2").arg(index + 1).arg(findings.at(index).cause));
        lines.append(QStringLiteral("     Fix: %1").arg(findings.at(index).fix));
    }
    return lines;
}

QString KestalDoctor::causeLine(const QList<Finding>& findings)
{
    // Only the first finding is shown here, so diagnose's order decides which cause the user sees.
    return findings.isEmpty() ? QStringLiteral("Plug in your Kestal, then choose what to edit.")
                              : findings.first().cause;
}

QString KestalDoctor::unitNamingLine(int state, quint32 serialNumber, quint32 firmwareVersion)
{
    // Any state other than MASTER or SPARE gives an empty line, and a serial or firmware number of
    // zero is left out. Example: SPARE with serial 1234 and firmware 601 gives "Spare unit, serial
    // number 1234, firmware 601."
    if (state != Kestal::MASTER && state != Kestal::SPARE)
        return QString();
    QString line = QLatin1String(state == Kestal::MASTER ? "Master unit" : "Spare unit");
    if (serialNumber != 0)
        line += QStringLiteral(", serial number %1").arg(serialNumber);
    if (firmwareVersion != 0)
        line += QStringLiteral(", firmware %1").arg(firmwareVersion);
    return line + QLatin1Char('.');
}
