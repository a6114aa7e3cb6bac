#pragma once

#include <QString>

class CommandArguments;
struct FirmwarePackage;

// The service page's container work without a window: check a firmware
// container, build one from a binary and its manifest, split one into halves.
class ContainerCommand {
public:
    static int verify(const CommandArguments& arguments);
    static int merge(const CommandArguments& arguments);
    static int split(const CommandArguments& arguments);

    // What verify prints: version, type and every segment.
    static QString summary(const QString& path, const FirmwarePackage& package);

    // Reads and checks the container; the reason tells why it is not valid.
    static bool readContainer(const QString& path, FirmwarePackage& package, QString& manifestText, QString& reason);
};
