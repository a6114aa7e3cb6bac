#include "mainwindow.h"

namespace {
constexpr auto ApplicationVersion = "2.4.1";
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Folvar Configurator v") + QLatin1String(ApplicationVersion));
    setFixedSize(920, 600);
}
