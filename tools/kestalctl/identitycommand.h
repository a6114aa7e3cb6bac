#pragma once

#include <QString>

class CommandArguments;

// The service page's serial number and date code write: writes both, reads the
// configuration back and checks that the unit kept them.
class IdentityCommand {
public:
    static int run(const CommandArguments& arguments);

    // A decimal number that fits 32 bits unsigned, nothing else.
    static bool parseNumber(const QString& text, quint32& value);
};
