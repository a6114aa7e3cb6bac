#include "commandtable.h"

#include "containercommand.h"

QList<CommandEntry> commandTable()
{
    const QString force = QStringLiteral("force");
    return {
        {{QStringLiteral("container"), QStringLiteral("verify")}, QStringLiteral("FILE.kbf"), 1, 1, {},
         QStringLiteral("check a firmware container and summarise it"), &ContainerCommand::verify},
        {{QStringLiteral("container"), QStringLiteral("merge")}, QStringLiteral("BINARY MANIFEST OUT.kbf"), 3, 3,
         {force}, QStringLiteral("build a container from a binary and its manifest, then check it"),
         &ContainerCommand::merge},
        {{QStringLiteral("container"), QStringLiteral("split")}, QStringLiteral("FILE.kbf DIR"), 2, 2, {force},
         QStringLiteral("check a container and write DIR/manifest.json and DIR/binary.bin"),
         &ContainerCommand::split},
    };
}
