// The firmware update page, file drops and the service page's container tools.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>

void MainWindow::onClick_browseFile() {}
bool MainWindow::loadFile(QString) { return false; }
void MainWindow::onClick_updateDevice() {}
void MainWindow::onDFUFlashProgress(int, int) {}
void MainWindow::onDFUupdate(bool) {}
void MainWindow::onUpdateFailed(QString) {}
void MainWindow::onDFUUnavailable(QString) {}
void MainWindow::onDfuDriverMissing() {}
void MainWindow::onClick_mergeBinary() {}
void MainWindow::onClick_unmergeBinary() {}
void MainWindow::dragEnterEvent(QDragEnterEvent*) {}
void MainWindow::dropEvent(QDropEvent*) {}
