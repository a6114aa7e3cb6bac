#pragma once

#include <QLoggingCategory>

// One category per layer, so that a log file can be read by component.
// Each accessor creates its category on first use with every level enabled.
Q_DECLARE_LOGGING_CATEGORY(catKestal)   // "midi.kestal": device session
Q_DECLARE_LOGGING_CATEGORY(catMidi)     // "midi": MIDI port manager
Q_DECLARE_LOGGING_CATEGORY(catCubeProg) // "cubeprogrammer": flash controller
Q_DECLARE_LOGGING_CATEGORY(catDFU)      // "dfuDetecter": DFU detection
Q_DECLARE_LOGGING_CATEGORY(catDriver)   // "driverInstaller": driver installation
Q_DECLARE_LOGGING_CATEGORY(catWindow)   // "default": the window, its pages and dialogs
Q_DECLARE_LOGGING_CATEGORY(catLibrary)  // "library": the song library and its database
