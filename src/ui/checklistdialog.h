#pragma once
#include <QCheckBox>
#include <QDialog>
#include <QList>
#include <QVBoxLayout>
// Placeholder until the dialogs land.
struct CheckItem {
    QString text;
    bool checked = true;
    bool enabled = true;
};
class CheckListDialog : public QDialog {
    Q_OBJECT
public:
    CheckListDialog(const QString& title, const QList<CheckItem>& items, QWidget* parent = nullptr) : QDialog(parent)
    {
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        for (const CheckItem& item : items) {
            auto* box = new QCheckBox(item.text);
            box->setChecked(item.checked);
            box->setEnabled(item.enabled);
            layout->addWidget(box);
            boxes.append(box);
        }
    }
    CheckListDialog(const QStringList& names, bool, QWidget* parent = nullptr)
        : CheckListDialog(QStringLiteral("Select setlist"), toItems(names), parent) {}
    bool isChecked(int index) const { return boxes.value(index) && boxes.value(index)->isChecked(); }
    QList<bool> checkedStates() const { QList<bool> s; for (auto* b : boxes) s.append(b->isChecked()); return s; }
private:
    static QList<CheckItem> toItems(const QStringList& names) { QList<CheckItem> r; for (const auto& n : names) r.append({n}); return r; }
    QList<QCheckBox*> boxes;
};
