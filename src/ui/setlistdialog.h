#pragma once
#include "setlist.h"
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
// Placeholder until the dialogs land.
class SetlistDialog : public QDialog {
    Q_OBJECT
public:
    SetlistDialog(const setlist& sl, bool, QWidget* parent = nullptr) : QDialog(parent), typeCombo(new QComboBox(this)), nameEdit(new QLineEdit(this))
    {
        typeCombo->addItems({"Ableton", "Protools", "Logic", "Reaper", "Midi"});
        typeCombo->setCurrentIndex(sl.type);
        nameEdit->setText(sl.name);
    }
    QComboBox* typeCombo;
    QLineEdit* nameEdit;
};
