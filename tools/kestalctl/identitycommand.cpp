/*
 * Writes a new serial number and date code to the connected unit and proves the write by reading
 * the configuration back. run parses SERIAL and an optional DATECODE with parseNumber. It then
 * connects, reads the configuration so the unit's current description can be printed, and calls
 * the session's two setters. A second read follows, and the fields in kestalData are compared with
 * what was asked. A bad operand returns through usageError; a link or read failure returns
 * ExitFailure.
 */
#include "identitycommand.h"

#include "commandarguments.h"
#include "console.h"
#include "devicelink.h"
#include "exitcode.h"
#include "kestal.h"
#include "kestaldata.h"

#include <QDateTime>
#include <QRegularExpression>

#include <limits>

bool IdentityCommand::parseNumber(const QString& text, quint32& value)
{
    // One to ten ASCII digits only, so a sign, spaces, a decimal point and the empty string all
    // fail. Ten digits can still pass 32 bits, so a range check follows.
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]{1,10}$"));
    if (!digitsOnly.match(text).hasMatch())
        return false;
    // At most ten digits always fits in 64 bits, so the conversion here is exact.
    const qulonglong number = text.toULongLong();
    // For example "4294967296" passes the pattern but is one above the 32-bit maximum and is
    // refused, with value left untouched.
    if (number > std::numeric_limits<quint32>::max())
        return false;
    value = static_cast<quint32>(number);
    return true;
}

int IdentityCommand::run(const CommandArguments& arguments)
{
    quint32 serialNumber = 0;
    if (!parseNumber(arguments.operand(0), serialNumber)) {
        return arguments.usageError(QStringLiteral("SERIAL must be a whole number from 0 to %1, not \"%2\".")
                                        .arg(std::numeric_limits<quint32>::max())
                                        .arg(arguments.operand(0)));
    }
    // As the service page: the date code is the Unix time of the write.
    quint32 dateCode = static_cast<quint32>(QDateTime::currentSecsSinceEpoch());
    // The current Unix time stays as the date code unless a second operand is given, and only then
    // is it parsed.
    if (arguments.operands().size() > 1 && !parseNumber(arguments.operand(1), dateCode)) {
        return arguments.usageError(QStringLiteral("DATECODE must be a whole number from 0 to %1, not \"%2\".")
                                        .arg(std::numeric_limits<quint32>::max())
                                        .arg(arguments.operand(1)));
    }

    DeviceLink link;
    // This first read is needed before the write so that the "Before" line has a unit description
    // to print.
    if (!link.connectUnit() || !link.readConfiguration())
        return ExitFailure;
    Console::printNote(QStringLiteral("Before: %1.").arg(link.unitDescription()));
    Kestal& kestal = link.session();
    kestal.setSerialNumber(serialNumber);
    kestal.setDateCode(dateCode);
    // Reading again refreshes kestalData, so the check below compares what the unit now reports,
    // not what was sent.
    if (!link.readConfiguration())
        return ExitFailure;

    const KestalData& data = *kestal.kestalData;
    // Both fields must match; a mismatch in either one fails the command.
    if (data.serialNumber != serialNumber || data.dateCode != dateCode) {
        Console::printError(QStringLiteral("The unit did not keep the new identity: it reads back serial %1 and "
                                           "date code %2 instead of %3 and %4. Run the command again; if it "
                                           "keeps failing, the unit needs service.")
                                .arg(data.serialNumber)
                                .arg(data.dateCode)
                                .arg(serialNumber)
                                .arg(dateCode));
        return ExitFailure;
    }
    Console::printResult(QStringLiteral("Wrote serial number %1 and date code %2; the unit reads back %3.")
                             .arg(serialNumber)
                             .arg(dateCode)
                             .arg(link.unitDescription()));
    return ExitSuccess;
}
