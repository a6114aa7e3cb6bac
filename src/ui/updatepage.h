#pragma once

#include <QWidget>

#include <memory>

struct ScreenState;

namespace Ui {
class UpdatePage;
}

// The firmware update page: the file to flash, the update button and its progress.
class UpdatePage : public QWidget {
    Q_OBJECT

public:
    explicit UpdatePage(QWidget* parent = nullptr);
    ~UpdatePage() override;

    void show(const ScreenState& screen, const QString& fileName);
    void showFlashProgress(int percent);
    // Keeps the update button off until the next show.
    void holdFlashButton();

signals:
    void browseClicked();
    void flashClicked();

private:
    void resetProgress();

    std::unique_ptr<Ui::UpdatePage> ui;
    bool m_flashing = false;
};
