#pragma once

#include <QString>

// The measuring side of the window benchmark, one fresh process per run:
//   "empty-widget"  a QApplication and a plain QWidget;
//   "window"        the program's own start: font, log handler, MainWindow;
// both print "exposed <CLOCK_MONOTONIC ns>" once the window is on screen.
//   "loaded"        prints the resident memory and the cost of updateUX, for
//                   an empty window and with the demo unit read.
int runBenchChild(int argc, char** argv, const QString& mode);
