#include "mainwindow.h"

#include "kestal.h"

namespace {
constexpr auto ApplicationVersion = "2.4.1";
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , kestal(new Kestal(false, 0, this))
{
    setWindowTitle(QStringLiteral("Folvar Configurator v") + QLatin1String(ApplicationVersion));
    setFixedSize(920, 600);
}
