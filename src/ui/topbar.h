#pragma once

#include "screenstate.h"

#include <QString>
#include <QWidget>

#include <memory>

class QAbstractButton;

namespace Ui {
class TopBar;
}

// What the transfer controls show.
struct TransferControls {
    DataMode mode = DataMode::Computer; // the copy on screen, which the transfer sends away
    bool compatible = false;            // a unit this program can write is connected
    bool running = false;
    QString progress;         // how far the running transfer has got
    bool readPending = false; // the unit's copy is not read to the end yet
};

// The bar over the pages: the page title with the status line under it, undo
// and redo, the switch between the two copies, the transfer button and its
// caption, and import and export of data files (or the read-only mark).
class TopBar : public QWidget {
    Q_OBJECT

public:
    explicit TopBar(QWidget* parent = nullptr);
    ~TopBar() override;

    void show(const ScreenState& screen);
    void showTransfer(const TransferControls& transfer);
    // The status line under the page title; tone is "", "good" or "warning".
    void showStatus(const QString& text, const QString& tone, const QString& detail = QString());
    QString statusTone() const;
    // The undo and redo buttons are on screen for the page shown.
    bool undoShown() const { return m_undoShown; }
    QAbstractButton* undoButton() const;
    QAbstractButton* redoButton() const;

signals:
    void transferClicked();
    void dataModeRequested(DataMode mode);
    void importClicked();
    void exportClicked();

private:
    void setTransferClass(const QString& value);

    std::unique_ptr<Ui::TopBar> ui;
    bool m_undoShown = true;
    // The direction the transfer controls' pictures show, so that they load only on a change.
    int m_shownDirection = -1;
};
