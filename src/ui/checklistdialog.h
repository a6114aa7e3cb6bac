#pragma once

#include <QDialog>
#include <QList>
#include <QSize>
#include <QString>

class QCheckBox;
class QVBoxLayout;

struct CheckItem {
    QString text;
    bool checked = true;
    bool enabled = true;
};

// Size and buttons of a check-box dialog.
struct CheckListShape {
    QSize size {300, 200};
    int heightPerItem = 0; // grows the dialog for each box
    bool closeButton = true;
    QString acceptText = QStringLiteral("OK");
    QString rejectText; // a second button (SecondChoice), when not empty
};

// A small dialog of check boxes under a title: which information to transfer,
// export or import, which PDF columns, which setlists. Accepting it means OK
// (or Append); the boxes are read afterwards with isChecked.
class CheckListDialog : public QDialog {
    Q_OBJECT

public:
    using Shape = CheckListShape;
    // The result of the second button ("Replace"); closing the dialog rejects it.
    static constexpr int SecondChoice = 2;

    CheckListDialog(const QString& title, const QList<CheckItem>& items, const Shape& shape = Shape(),
                    QWidget* parent = nullptr);

    // The setlist selection: 25 pixels taller per setlist, no close button, and
    // in import mode "Append" (accepts) beside "Replace" (SecondChoice).
    static Shape setlistSelection(bool importMode);

    bool isChecked(int index) const;
    // Every box's state, in order.
    QList<bool> checkedStates() const;
    int count() const { return static_cast<int>(m_boxes.size()); }

private:
    void addButtons(const Shape& shape, QVBoxLayout* layout);

    QList<QCheckBox*> m_boxes;
};
