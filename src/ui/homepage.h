#pragma once

#include "screenstate.h"

#include <QWidget>

#include <memory>

namespace Ui {
class HomePage;
}

// The greeting page: a tile per page the user usually goes to.
class HomePage : public QWidget {
    Q_OBJECT

public:
    explicit HomePage(QWidget* parent = nullptr);
    ~HomePage() override;

signals:
    void pageRequested(WindowPage page);

private:
    std::unique_ptr<Ui::HomePage> ui;
};
