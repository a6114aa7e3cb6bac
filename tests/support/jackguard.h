#pragma once

// The end-to-end tests talk to kestal-sim over the private JACK server that
// scripts/run-tests.sh starts; without it they skip instead of failing.

#include <QTest>
#include <QtGlobal>

#define FOLVAR_SKIP_WITHOUT_JACK()                                                                                     \
    do {                                                                                                               \
        if (qEnvironmentVariableIsEmpty("JACK_DEFAULT_SERVER"))                                                        \
            QSKIP("JACK_DEFAULT_SERVER is not set: run through scripts/run-tests.sh, which starts a private JACK "     \
                  "server");                                                                                           \
    } while (false)
