#pragma once

#include <QLoggingCategory>

// One category per layer, so that a log file can be read by component.
// Each accessor creates its category on first use with every level enabled.
const QLoggingCategory& catKestal();   // "midi.kestal": device session
const QLoggingCategory& catMidi();     // "midi": MIDI port manager
const QLoggingCategory& catCubeProg(); // "cubeprogrammer": flash controller
const QLoggingCategory& catDFU();      // "dfuDetecter": DFU detection
const QLoggingCategory& catDriver();   // "driverInstaller": driver installation
