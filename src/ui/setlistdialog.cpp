/*
 * Builds the setlist dialog in init. Each constructor calls init first and then fills in a name
 * and, from a setlist, its type. Results come back through exec: accept and reject come from OK
 * and Cancel, and Delete and Duplicate close it through done with codes 10 and 11, apart from
 * QDialog's 0 and 1. The Delete and Duplicate buttons always exist but are shown only when
 * editing.
 */
#include "setlistdialog.h"

#include "dialogsize.h"
#include "nametables.h"
#include "senttexthint.h"
#include "stylesheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Only the first five mode names are offered as types, and a type's combo index is the setlist
// type itself.
inline constexpr int SetlistTypeCount = 5;

QPushButton* makeButton(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setMinimumSize(70, 30);
    return button;
}

} // namespace

SetlistDialog::SetlistDialog(QWidget* parent)
    : QDialog(parent)
{
    // A new setlist starts with an empty name, the first type, and no Delete or Duplicate buttons.
    init(false);
}

SetlistDialog::SetlistDialog(const QString& name, bool edit, QWidget* parent)
    : QDialog(parent)
{
    init(edit);
    nameEdit->setText(name);
}

SetlistDialog::SetlistDialog(const setlist& sl, bool edit, QWidget* parent)
    : QDialog(parent)
{
    init(edit);
    nameEdit->setText(sl.name);
    // The setlist's type is used directly as the list index.
    typeCombo->setCurrentIndex(sl.type);
}

void SetlistDialog::init(bool edit)
{
    styleSheet = applicationStyleSheet();

    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("edit_setlistName"));
    // The editor refuses input beyond MaxSetlistNameLength characters.
    nameEdit->setMaxLength(MaxSetlistNameLength);
    nameEdit->setPlaceholderText(QStringLiteral("Enter setlist name"));
    nameEdit->setAccessibleName(QStringLiteral("Setlist name"));
    // With an empty base tooltip, the tooltip shows only the sent-text note, and only when there
    // is one.
    showSentTextInTooltip(nameEdit, QString());
    nameEdit->setFocus();

    typeCombo = new QComboBox(this);
    typeCombo->setObjectName(QStringLiteral("combo_setlistType"));
    // mid(0, SetlistTypeCount) takes the first five names from Modes_toString.
    typeCombo->addItems(Modes_toString.mid(0, SetlistTypeCount));
    typeCombo->setAccessibleName(QStringLiteral("Setlist type"));
    auto* typeLabel = new QLabel(QStringLiteral("Type"), this);
    typeLabel->setObjectName(QStringLiteral("label_setlistType"));
    typeLabel->setBuddy(typeCombo);

    QPushButton* deleteButton = makeButton(QStringLiteral("Delete"), QStringLiteral("push_delete"), this);
    QPushButton* cancelButton = makeButton(QStringLiteral("Cancel"), QStringLiteral("push_cancel"), this);
    QPushButton* okButton = makeButton(QStringLiteral("OK"), QStringLiteral("push_ok"), this);
    QPushButton* duplicateButton = makeButton(QStringLiteral("Duplicate"), QStringLiteral("push_duplicate"), this);
    okButton->setDefault(true);
    connect(deleteButton, &QPushButton::clicked, this, &SetlistDialog::deleteSlot);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(duplicateButton, &QPushButton::clicked, this, &SetlistDialog::duplicateSlot);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(duplicateButton);
    buttons->addWidget(deleteButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(DialogMargin, DialogMargin, DialogMargin, DialogMargin);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(typeLabel);
    typeRow->addWidget(typeCombo, 1);
    layout->addLayout(typeRow);
    layout->addWidget(nameEdit);
    layout->addLayout(buttons);

    // The buttons are made in every mode but hidden unless an existing setlist is edited.
    deleteButton->setVisible(edit);
    duplicateButton->setVisible(edit);
    // The name comes before the type in the tab order, even though the type row is laid out above
    // it.
    setTabOrder(nameEdit, typeCombo);

    setWindowTitle(QStringLiteral("Enter setlist information"));
    setModal(true);
    nameEdit->setMinimumHeight(30);
    nameEdit->setStyleSheet(styleSheet);
    setStyleSheet(styleSheet);
    setFixedSizeToFit(this, QSize(380, 130));
}

void SetlistDialog::deleteSlot()
{
    // Closes the dialog with code 10, which exec returns to the caller.
    done(Delete);
}

void SetlistDialog::duplicateSlot()
{
    done(Duplicate);
}
