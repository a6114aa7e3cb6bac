#pragma once

#include "setlist.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

// Asks for a setlist's type and name; when an existing setlist is edited it
// also offers to delete or duplicate it. The caller reads typeCombo and
// nameEdit after an accepted exec().
class SetlistDialog : public QDialog {
    Q_OBJECT

public:
    enum Result { Delete = 10, Duplicate = 11 };

    explicit SetlistDialog(QWidget* parent = nullptr);
    SetlistDialog(const QString& name, bool edit, QWidget* parent = nullptr);
    SetlistDialog(const setlist& sl, bool edit, QWidget* parent = nullptr);

    void init(bool edit);

    QComboBox* typeCombo = nullptr; // index = setlist type
    QLineEdit* nameEdit = nullptr;
    QString styleSheet;

public slots:
    void deleteSlot();
    void duplicateSlot();
};
