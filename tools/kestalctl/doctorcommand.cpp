/*
 * Runs the doctor check. It searches for a unit without printing connection errors and reads its
 * configuration when one is found. It then gathers port and DFU facts for KestalDoctor's diagnosis
 * and prints the report. The command succeeds only when a unit was found and answered.
 */
#include "doctorcommand.h"

#include "console.h"
#include "devicelink.h"
#include "exitcode.h"
#include "kestal.h"
#include "kestaldata.h"
#include "kestaldoctor.h"
#include "midimanager.h"
#include "rtmidiportbackend.h"

int DoctorCommand::run(const CommandArguments& /*arguments*/)
{
    DeviceLink link;
    Console::printProgress(QStringLiteral("Looking for a Kestal..."));
    const bool found = link.searchUnit(std::make_unique<RtMidiPortBackend>());
    Kestal& kestal = link.session();
    // A unit on the ports that does not answer is no unit to work with.
    const bool answers = found && link.readConfiguration();
    KestalDoctor::Facts facts = KestalDoctor::gather(*kestal.midiManager(), kestal.state == Kestal::DFU);
    facts.unitSilent = found && !answers;
    // The naming and ports line appears only for a unit that answered; otherwise the report gets
    // an empty line.
    const QString unitLine = answers
        ? KestalDoctor::unitNamingLine(kestal.state, kestal.kestalData->serialNumber, kestal.kestalData->fwVersion)
            + QStringLiteral(" Ports: %1.").arg(kestal.portName)
        : QString();
    const QList<KestalDoctor::Finding> findings = KestalDoctor::diagnose(facts);
    Console::printResult(KestalDoctor::report(facts, findings, unitLine).join(QLatin1Char('\n')));
    return answers ? ExitSuccess : ExitFailure;
}
