/*
 * Builds a dialog of one check box per item, stacked above a right-aligned button row, and fixes
 * its size from the shape. The first button accepts, the optional second ends with SecondChoice,
 * and closing rejects. The boxes keep the items' order, so callers read them afterwards by the
 * same index.
 */
#include "checklistdialog.h"

#include "dialogsize.h"
#include "stylesheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CheckListDialog::CheckListDialog(const QString& title, const QList<CheckItem>& items, const Shape& shape,
                                 QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    // Without a close button the dialog can only end through its buttons or the keyboard.
    setWindowFlags(shape.closeButton ? windowFlags() | Qt::WindowCloseButtonHint
                                     : windowFlags() & ~Qt::WindowCloseButtonHint);
    setStyleSheet(applicationStyleSheet());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(DialogMargin, DialogMargin, DialogMargin, DialogMargin);
    for (const CheckItem& item : items) {
        auto* box = new QCheckBox(item.text, this);
        box->setChecked(item.checked);
        box->setEnabled(item.enabled);
        layout->addWidget(box);
        // m_boxes keeps the items' order; isChecked and checkedStates index into it.
        m_boxes.append(box);
    }
    layout->addStretch();
    addButtons(shape, layout);

    // The height grows per box: the setlist shape with 4 setlists gives 300 by 100 plus 0 by 100,
    // that is 300 by 200.
    setFixedSizeToFit(this, shape.size + QSize(0, shape.heightPerItem * static_cast<int>(items.size())));
}

CheckListDialog::Shape CheckListDialog::setlistSelection(bool importMode)
{
    Shape shape;
    shape.size = QSize(300, 100);
    shape.heightPerItem = 25;
    shape.closeButton = false;
    if (importMode) {
        shape.acceptText = QStringLiteral("Append");
        shape.rejectText = QStringLiteral("Replace");
    }
    return shape;
}

QList<bool> CheckListDialog::checkedStates() const
{
    QList<bool> states;
    for (int i = 0; i < count(); ++i)
        states.append(isChecked(i));
    return states;
}

bool CheckListDialog::isChecked(int index) const
{
    // An index outside the boxes reads as unchecked rather than failing.
    return index >= 0 && index < m_boxes.size() && m_boxes.at(index)->isChecked();
}

void CheckListDialog::addButtons(const Shape& shape, QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* accept = new QPushButton(shape.acceptText, this);
    accept->setObjectName(QStringLiteral("push_ok"));
    accept->setDefault(true);
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(accept);
    if (!shape.rejectText.isEmpty()) {
        auto* reject = new QPushButton(shape.rejectText, this);
        reject->setObjectName(QStringLiteral("push_reject"));
        // done(2) ends exec with a value apart from Rejected (0) and Accepted (1).
        connect(reject, &QPushButton::clicked, this, [this] { done(SecondChoice); });
        row->addWidget(reject);
    }
    layout->addLayout(row);
}
