/*
 * Defines the categories declared in logcategories.h, giving each its name and enabling it from
 * debug level up.
 */
#include "logcategories.h"

Q_LOGGING_CATEGORY(catKestal, "midi.kestal", QtDebugMsg)
Q_LOGGING_CATEGORY(catMidi, "midi", QtDebugMsg)
Q_LOGGING_CATEGORY(catCubeProg, "cubeprogrammer", QtDebugMsg)
Q_LOGGING_CATEGORY(catDFU, "dfuDetecter", QtDebugMsg)
Q_LOGGING_CATEGORY(catDriver, "driverInstaller", QtDebugMsg)
Q_LOGGING_CATEGORY(catWindow, "default", QtDebugMsg)
Q_LOGGING_CATEGORY(catLibrary, "library", QtDebugMsg)
