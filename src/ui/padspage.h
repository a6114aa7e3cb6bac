#pragma once

#include <QAbstractItemView>
#include <QWidget>

#include <memory>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QTableView;
struct ScreenState;

namespace Ui {
class PadsPage;
}

// The pads page: a tab per mode and per bank over the table of the bank's pads.
class PadsPage : public QWidget {
    Q_OBJECT

public:
    explicit PadsPage(QWidget* parent = nullptr);
    ~PadsPage() override;

    void setPadView(QAbstractItemModel* model, QAbstractItemDelegate* delegate);
    void show(const ScreenState& screen);
    void fitColumns();
    // For the window's copy, paste and swap of pads.
    QTableView* padView() const;
    int currentMode() const;
    int currentBank() const;
    // Opens a mode's bank, as a click on their tabs would.
    void showBank(int mode, int bank);

signals:
    // A new mode opens on its first bank.
    void bankSelected(int mode, int bank);

private:
    void onModeTabChanged();

    std::unique_ptr<Ui::PadsPage> ui;
    QAbstractItemView::EditTriggers m_editTriggers;
};
