#pragma once

#include "commandentry.h"

#include <QList>

// kestalctl's commands, in the order the help lists them. A new command is one
// class of its own and one line here.
QList<CommandEntry> commandTable();
