/*
 * Tests KestalDoctor's four parts: diagnose turns a Facts value into an ordered list of findings,
 * each a cause with a fix; unitNamingLine writes the unit's line for the home page; causeLine and
 * report turn facts and findings into text; gather reads facts from a running MidiManager. Most
 * diagnose rows start from one working Linux baseline and change only a few fields, so each row
 * shows which fact brings which cause. The gather test drives a real MidiManager over a simulated
 * port backend and waits on its polling with QTRY macros.
 */
#include "kestal.h"
#include "kestaldoctor.h"
#include "midimanager.h"
#include "simulatedkestal.h"
#include "simulatedportbackend.h"

#include <QSignalSpy>
#include <QTest>

using Facts = KestalDoctor::Facts;
using Platform = KestalDoctor::Platform;
// Needed so that Facts can be a QTest data column: addColumn<Facts> and QFETCH(Facts, …) work only
// with types known to the meta-type system.
Q_DECLARE_METATYPE(KestalDoctor::Facts)

namespace {

// A Linux machine whose ALSA sequencer works and shows no Kestal.
Facts linuxWithAlsa()
{
    // The baseline: a usable ALSA sequencer, the udev rule installed, and only the through port
    // listed. Alone it gives the single cause "No Kestal is on the MIDI ports", as the "nothing
    // plugged in" row shows.
    Facts facts;
    facts.platform = Platform::Linux;
    facts.alsaSequencerPresent = true;
    facts.alsaSequencerUsable = true;
    facts.compiledApis = {QStringLiteral("alsa"), QStringLiteral("jack")};
    facts.apiInUse = QStringLiteral("alsa");
    facts.inputPorts = {QStringLiteral("Midi Through Port-0")};
    facts.outputPorts = {QStringLiteral("Midi Through Port-0")};
    facts.usbVisible = true;
    facts.dfuRuleInstalled = true;
    return facts;
}

// Takes the facts by value and returns the changed copy. The same name goes into both lists, as
// ALSA lists one port for both directions.
Facts withKestalPorts(Facts facts)
{
    facts.inputPorts.append(QStringLiteral("Kestal Master:Kestal Master MIDI 1 24:0"));
    facts.outputPorts.append(QStringLiteral("Kestal Master:Kestal Master MIDI 1 24:0"));
    return facts;
}

} // namespace

class TestKestalDoctor : public QObject {
    Q_OBJECT

private slots:
    void causesAndFixes_data();
    void causesAndFixes();
    void homePageLines_data();
    void homePageLines();
    void reportListsFactsThenFixes();
    void gatheredPortsTellAFailedOpening();
};

void TestKestalDoctor::causesAndFixes_data()
{
    QTest::addColumn<Facts>("facts");
    // The start of each cause, in order.
    QTest::addColumn<QStringList>("causes");
    // Words the first fix must hold.
    QTest::addColumn<QString>("firstFix");

    const Facts alsa = linuxWithAlsa();

    // No sequencer, no API in use and no ports: a single cause, and the fix names the kernel
    // module to load.
    Facts noApi = alsa;
    noApi.alsaSequencerPresent = false;
    noApi.alsaSequencerUsable = false;
    noApi.apiInUse.clear();
    noApi.inputPorts.clear();
    noApi.outputPorts.clear();
    QTest::newRow("no MIDI API") << noApi << QStringList {"No MIDI system is running"} << "modprobe snd-seq";

    // Differs from noApi only in apiInUse, yet the fix turns to starting a JACK server, so the fix
    // follows the API in use.
    Facts noJack = noApi;
    noJack.apiInUse = QStringLiteral("jack");
    QTest::newRow("JACK without a server, no ALSA sequencer")
        << noJack << QStringList {"No MIDI system is running"} << "start a JACK server";

    // Present but not usable gives a different cause, which is about the user's rights, with a
    // group to join as the fix.
    Facts seqForbidden = noApi;
    seqForbidden.alsaSequencerPresent = true;
    QTest::newRow("ALSA sequencer not usable by this user")
        << seqForbidden << QStringList {"This user may not use the ALSA sequencer"} << "usermod -aG audio";

    // With no compiled API the only cause is the library's build, even though the sequencer is
    // missing here too.
    Facts noBackend = noApi;
    noBackend.compiledApis.clear();
    QTest::newRow("RtMidi without any API")
        << noBackend << QStringList {"The MIDI library (RtMidi) was built"} << "RtMidi package";

    // Two causes, in this order. The first fix must quote the MIDI system's own error text.
    Facts listError = alsa;
    listError.portListError = QStringLiteral("MidiInAlsa::getPortCount: error reading the sequencer");
    QTest::newRow("ports cannot be listed")
        << listError << QStringList {"The MIDI system cannot list its ports", "No Kestal is on the MIDI ports"}
        << "error reading the sequencer";

    QTest::newRow("nothing plugged in") << alsa << QStringList {"No Kestal is on the MIDI ports"} << "USB data cable";

    // The server runs but no Kestal is listed: the same cause as "nothing plugged in", with a
    // bridge command as the fix.
    Facts jackNoBridge = alsa;
    jackNoBridge.apiInUse = QStringLiteral("jack");
    jackNoBridge.jackServerRunning = true;
    QTest::newRow("JACK without an ALSA MIDI bridge")
        << jackNoBridge << QStringList {"No Kestal is on the MIDI ports"} << "a2jmidid -e";

    // Both Kestal ports are banned and an opening error is kept. The fix quotes that error word
    // for word.
    Facts banned = withKestalPorts(alsa);
    banned.bannedPorts = {banned.inputPorts.last(), banned.outputPorts.last()};
    banned.openError = QStringLiteral("MidiInAlsa::openPort: error making ALSA sequencer port subscription");
    QTest::newRow("port banned after an opening error")
        << banned << QStringList {"The Kestal's ports could not be opened: used by another program?"}
        << "The MIDI system said: \"MidiInAlsa::openPort: error making ALSA sequencer port subscription\"";

    Facts inputOnly = alsa;
    inputOnly.inputPorts.append(QStringLiteral("Kestal Spare In"));
    QTest::newRow("only the input listed")
        << inputOnly << QStringList {"Only the Kestal's input port is listed"} << "plug it in again";

    Facts dfu = alsa;
    dfu.dfuDevicePresent = true;
    dfu.dfuDeviceAccessible = true;
    QTest::newRow("unit in DFU mode") << dfu << QStringList {"The Kestal is in firmware update (DFU) mode"}
                                      << "kestalctl flash";

    // Inaccessible with no rule installed adds a second cause, after the DFU-mode cause.
    Facts dfuNoRule = dfu;
    dfuNoRule.dfuDeviceAccessible = false;
    dfuNoRule.dfuRuleInstalled = false;
    QTest::newRow("DFU device not accessible, no udev rule")
        << dfuNoRule
        << QStringList {"The Kestal is in firmware update (DFU) mode",
                        "This user may not use the Kestal in DFU mode (USB 0483:df11): the udev rule is not"}
        << "Update page";

    // The same as dfuNoRule but with the rule installed, and the second cause's wording changes
    // ("although").
    Facts dfuRuleNotApplied = dfuNoRule;
    dfuRuleNotApplied.dfuRuleInstalled = true;
    QTest::newRow("DFU device not accessible despite the rule")
        << dfuRuleNotApplied
        << QStringList {"The Kestal is in firmware update (DFU) mode",
                        "This user may not use the Kestal in DFU mode (USB 0483:df11), although"}
        << "Update page";

    // Starts from default Facts, not from the Linux baseline. dfuDeviceAccessible is left at its
    // default, and the expected second cause is the missing USB driver.
    Facts windowsNoDriver;
    windowsNoDriver.platform = Platform::Windows;
    windowsNoDriver.compiledApis = {QStringLiteral("winmm")};
    windowsNoDriver.apiInUse = QStringLiteral("winmm");
    windowsNoDriver.usbVisible = true;
    windowsNoDriver.dfuDevicePresent = true;
    QTest::newRow("Windows, DFU device without a driver")
        << windowsNoDriver
        << QStringList {"The Kestal is in firmware update (DFU) mode", "The Kestal in DFU mode has no USB driver"}
        << "Update page";

    // The rule's cause comes after the no-unit cause, so the first fix is still the cable.
    Facts noRule = alsa;
    noRule.dfuRuleInstalled = false;
    QTest::newRow("no unit, no udev rule")
        << noRule << QStringList {"No Kestal is on the MIDI ports", "The udev rule for firmware updates"}
        << "USB data cable";

    // No findings are expected. The empty firstFix is never checked, since the fix check runs only
    // when findings exist.
    Facts connected = withKestalPorts(alsa);
    connected.unitConnected = true;
    QTest::newRow("unit connected") << connected << QStringList {} << "";

    Facts silent = connected;
    silent.unitSilent = true;
    QTest::newRow("unit connected but silent")
        << silent << QStringList {"The Kestal is on the MIDI ports but does not answer"} << "another USB cable";
}

void TestKestalDoctor::causesAndFixes()
{
    QFETCH(Facts, facts);
    QFETCH(QStringList, causes);
    QFETCH(QString, firstFix);

    const QList<KestalDoctor::Finding> findings = KestalDoctor::diagnose(facts);
    QStringList found;
    for (const KestalDoctor::Finding& finding : findings)
        found.append(finding.cause);
    // The count must match exactly, so an extra cause fails the row even when the expected ones
    // are all there.
    QCOMPARE(found.size(), causes.size());
    for (qsizetype index = 0; index < causes.size(); ++index)
        QVERIFY2(found.at(index).startsWith(causes.at(index)), qPrintable(found.join(QLatin1Char('\n'))));
    for (const KestalDoctor::Finding& finding : findings)
        QVERIFY2(!finding.fix.isEmpty(), qPrintable(finding.cause));
    if (!findings.isEmpty())
        QVERIFY2(findings.first().fix.contains(firstFix), qPrintable(findings.first().fix));
}

void TestKestalDoctor::homePageLines_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<quint32>("serial");
    QTest::addColumn<quint32>("firmware");
    QTest::addColumn<QString>("line");
    // The state is carried as an int, and unitNamingLine takes it that way.
    QTest::newRow("master read") << int(Kestal::MASTER) << 250001u << 553u
                                 << "Master unit, serial number 250001, firmware 553.";
    // With serial and firmware both 0 (not read yet), the line keeps only the unit's kind.
    QTest::newRow("spare not read yet") << int(Kestal::SPARE) << 0u << 0u << "Spare unit.";
    // Disconnected and DFU give no line, even when a serial number is known.
    QTest::newRow("disconnected") << int(Kestal::DISCONNECTED) << 250001u << 553u << "";
    QTest::newRow("DFU") << int(Kestal::DFU) << 0u << 0u << "";
}

void TestKestalDoctor::homePageLines()
{
    QFETCH(int, state);
    QFETCH(quint32, serial);
    QFETCH(quint32, firmware);
    QFETCH(QString, line);
    QCOMPARE(KestalDoctor::unitNamingLine(state, serial, firmware), line);
}

// The window's Details box and the doctor show the facts before the fixes.
void TestKestalDoctor::reportListsFactsThenFixes()
{
    Facts facts = linuxWithAlsa();
    // Without the rule there are two findings: the no-unit cause first, then the rule's.
    facts.dfuRuleInstalled = false;
    const QList<KestalDoctor::Finding> findings = KestalDoctor::diagnose(facts);
    // causeLine gives the first cause only, ending with a full stop.
    QCOMPARE(KestalDoctor::causeLine(findings), QStringLiteral("No Kestal is on the MIDI ports."));
    const QStringList lines = KestalDoctor::report(facts, findings);
    const QString text = lines.join(QLatin1Char('\n'));
    QVERIFY2(text.contains(QStringLiteral("  ALSA sequencer (/dev/snd/seq): present\n  JACK server: not running")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("  Inputs: Midi Through Port-0")));
    QVERIFY(text.contains(QStringLiteral("  udev rule 70-folvar-kestal-dfu.rules: not installed")));
    // The facts come first, then this heading. Each finding follows it as a numbered "  N. cause"
    // line and an indented "     Fix:" line.
    const qsizetype causes = lines.indexOf(QStringLiteral("Causes and fixes:"));
    QVERIFY(causes > 0);
    QCOMPARE(lines.mid(causes + 1, 2).first(), QStringLiteral("  1. No Kestal is on the MIDI ports."));
    QVERIFY(lines.at(causes + 2).startsWith(QStringLiteral("     Fix: Check that the Kestal")));
    // The report's last line is the second finding's fix, the one for the missing rule.
    QCOMPARE(lines.last().left(14), QStringLiteral("     Fix: Inst"));

    // Connected with the rule installed, diagnose finds nothing and the report ends with this
    // sentence.
    facts.unitConnected = true;
    facts.dfuRuleInstalled = true;
    QCOMPARE(KestalDoctor::report(facts, KestalDoctor::diagnose(facts)).last(),
             QStringLiteral("Nothing stands in the way."));
}

// The port manager's failed opening reaches the facts by port name, with the
// MIDI system's words, and goes once the port list changes.
void TestKestalDoctor::gatheredPortsTellAFailedOpening()
{
    SimulatedKestal device;
    auto backend = std::make_unique<SimulatedPortBackend>(&device);
    SimulatedPortBackend* ports = backend.get();
    MidiManager manager(Kestal::acceptedDeviceNames(), std::move(backend));
    // Polls every 5 ms, so the QTRY waits below end quickly.
    manager.setPollInterval(5);
    // Input index 1 fails to open. In the list set next, index 1 is "Kestal Spare In".
    ports->setFailingPorts(MidiPortBackend::Direction::Input, {1});
    ports->setPortNames({"Synth", "Kestal Spare In"}, {"Kestal Spare Out"});
    // Waits until the manager's polling has met the failure and banned the port.
    QTRY_COMPARE(manager.status(), int(MidiManager::PORTS_CLOSED_SOME_BANNED));

    Facts facts = KestalDoctor::gather(manager);
    QCOMPARE(facts.inputPorts, QStringList({"Synth", "Kestal Spare In"}));
    // Only the input failed, yet both of the Kestal's ports are banned.
    QCOMPARE(facts.bannedPorts, QStringList({"Kestal Spare In", "Kestal Spare Out"}));
    // openError is the backend's message as given, not the doctor's own words.
    QCOMPARE(facts.openError, QStringLiteral("Port 1 is held by another program"));
    QVERIFY(!facts.unitConnected);

    // Clearing the failure and changing the port list lifts the ban, and the manager then
    // connects.
    ports->setFailingPorts(MidiPortBackend::Direction::Input, {});
    ports->setPortNames({"Kestal Spare In"}, {"Kestal Spare Out"});
    QTRY_VERIFY(manager.isConnected());
    facts = KestalDoctor::gather(manager);
    QVERIFY(facts.bannedPorts.isEmpty());
    QVERIFY(facts.openError.isEmpty());
    QVERIFY(facts.unitConnected);
}

QTEST_GUILESS_MAIN(TestKestalDoctor)
#include "tst_kestaldoctor.moc"
