#pragma once

#include "screenstate.h"

#include <QWidget>

#include <memory>

namespace Ui {
class HomePage;
}

// The greeting page: a tile per page the user usually goes to, and a line
// under them about the unit: which one is connected, or why none is found,
// with the whole account behind "Details".
class HomePage : public QWidget {
    Q_OBJECT

public:
    explicit HomePage(QWidget* parent = nullptr);
    ~HomePage() override;

    // The line under the tiles; details, when not empty, is what "Details" opens.
    void showUnitLine(const QString& line, const QString& details);

signals:
    void pageRequested(WindowPage page);

private:
    std::unique_ptr<Ui::HomePage> ui;
};
