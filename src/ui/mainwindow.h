#pragma once

#include <QMainWindow>

class Kestal;

// The application's only top-level window.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);

private:
    Kestal* kestal = nullptr; // the device session: talks to the connected unit
};
