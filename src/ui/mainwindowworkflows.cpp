// The window's data workflows: data mode, transfer, setlist tabs and edits,
// data files, the setlist PDF and the unit's identity.
#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::onClick_switchDataMode() {}
void MainWindow::onClick_transfer() {}
void MainWindow::onSetlistChanged() {}
void MainWindow::onSetlistRowChanged() {}
void MainWindow::onClick_moveUp() {}
void MainWindow::onClick_moveDown() {}
void MainWindow::onClick_newSetlist() {}
void MainWindow::onClick_tabUpdateSetlist(int) {}
void MainWindow::onClick_pushUpdateSetlist() {}
void MainWindow::onClick_exportJson() {}
void MainWindow::exportAllInJson(bool, bool, bool) {}
void MainWindow::onClick_importJson() {}
void MainWindow::onClick_exportSetlistToPDF() {}
void MainWindow::onClick_setSNAndCode() {}
QList<setlist> MainWindow::selectSetlistDialog(QList<setlist>, bool) { return {}; }
QList<bool> MainWindow::selectSetlistInformation(setlist) { return {false, false, false}; }
