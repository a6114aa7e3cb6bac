#pragma once

#include <QProcessEnvironment>
#include <QString>

// Without a display, Qt's platform plugin aborts the program with a core dump
// and advice that does not help. Looked at before the application object is
// made: the line to print when the environment names no display nor platform
// (no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM), an empty text when the
// window may try to start.
QString missingDisplayMessage(const QProcessEnvironment& environment);
