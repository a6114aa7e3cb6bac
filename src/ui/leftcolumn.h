#pragma once

#include "screenstate.h"

#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QPushButton;

namespace Ui {
class LeftColumn;
}

// The window's left column: the maker's logo, a button per page, the unit's
// picture and the connection row under it.
class LeftColumn : public QWidget {
    Q_OBJECT

public:
    explicit LeftColumn(QWidget* parent = nullptr);
    ~LeftColumn() override;

    // Checks the open page's button; while an update runs on the update page,
    // only the ways to the update and service pages stay.
    void showPage(WindowPage page, bool updating);
    // The connection row; nothing changes for a state outside the known ones.
    void showConnection(const std::optional<StatusDisplay>& status);
    // The service page's button, hidden until the service key is dropped on the window.
    void revealServicePage();

signals:
    void pageRequested(WindowPage page);
    void helpClicked();

private:
    // The buttons and the page each opens.
    std::array<std::pair<QPushButton*, WindowPage>, 7> navigation() const;

    std::unique_ptr<Ui::LeftColumn> ui;
};
