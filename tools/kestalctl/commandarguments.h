#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// What one command received on the command line: its operands and the flags
// given (without their leading "--"), with the usage line to show when a
// command finds an operand it cannot use.
class CommandArguments {
public:
    CommandArguments(QStringList operands, QSet<QString> flags, QString usage, QHash<QString, QString> values = {});

    const QStringList& operands() const { return operandList; }
    QString operand(int index) const { return operandList.value(index); }
    bool hasFlag(const QString& flag) const { return flagSet.contains(flag); }
    // The value given with an option ("--format json" or "--format=json");
    // empty when it was not given.
    QString value(const QString& option) const { return valueMap.value(option); }
    bool hasValue(const QString& option) const { return valueMap.contains(option); }

    // True, with a message, when one of the paths exists and --force was not given.
    bool refuseToReplace(const QStringList& paths) const;
    // Prints the problem and the usage line; returns the usage exit code.
    int usageError(const QString& problem) const;

private:
    QStringList operandList;
    QSet<QString> flagSet;
    QHash<QString, QString> valueMap;
    QString usageLine;
};
