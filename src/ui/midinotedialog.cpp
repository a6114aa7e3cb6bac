/*
 * Builds an editor for one MIDI message, starting from the text's parenthesised part parsed into a
 * midiStatusMessage, and returns the edited fields through getters. The constructor fills three
 * spin boxes, a type list and, if asked, an Activated box from the parsed message, and getMessage
 * puts them back together. The channel is shown counted from 1 and returned counted from 0. The
 * type list maps to status values by position through StatusOfType, so its items and that array
 * must stay in the same order.
 */
#include "midinotedialog.h"

#include "dialogsize.h"
#include "midistatustext.h"
#include "naminghelpers.h"
#include "stylesheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>

namespace {

// The message types offered, in the order of the type list.
inline constexpr std::array<int, 3> StatusOfType = {MidiStatusNote, MidiStatusControlChange, MidiStatusProgramChange};

// The range is set before the value because QSpinBox clamps to its current range, which starts at
// 0 to 99: 127 set first would become 99. Values outside the new range are still clamped, so a
// parsed channel of -1, shown as 0, becomes 1.
QSpinBox* makeSpin(int minimum, int maximum, int value, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

// A label, centred beside its field, that moves the focus to it by its mnemonic.
void addRow(QGridLayout* rows, const QString& text, QWidget* field)
{
    auto* label = new QLabel(text, field->parentWidget());
    label->setBuddy(field);
    // The row count is the next free row, so each call adds its pair below the previous one in the
    // order of the calls.
    const int row = rows->rowCount();
    rows->addWidget(label, row, 0, Qt::AlignVCenter);
    rows->addWidget(field, row, 1);
}

// A linear search of StatusOfType: a control change status gives index 1.
int typeIndexOfStatus(int status)
{
    for (std::size_t i = 0; i < StatusOfType.size(); ++i) {
        if (StatusOfType[i] == status)
            return static_cast<int>(i);
    }
    // An unknown status falls back to index 0, so the list opens on Note.
    return 0;
}

} // namespace

MidiNoteDialog::MidiNoteDialog(const QString& text, bool showActive, QWidget* parent)
    : QDialog(parent)
{
    styleSheet = applicationStyleSheet();
    const midiStatusMessage message = deserializeMidiStatusMessage(extractTextInParentheses(text));

    // Note and value spin boxes allow 0 to 127, the range of a MIDI data byte.
    noteSpin = makeSpin(0, 127, message.note, this);
    // The stored channel counts from 0, so a stored 9 shows as 10.
    channelSpin = makeSpin(1, 16, message.channel + 1, this);
    valueSpin = makeSpin(0, 127, message.value, this);
    typeCombo = new QComboBox(this);
    typeCombo->addItems({QStringLiteral("Note"), QStringLiteral("Control Change"), QStringLiteral("Program Change")});
    // The status type is kept in the message's cc field.
    typeCombo->setCurrentIndex(typeIndexOfStatus(message.cc));
    typeCombo->setStyleSheet(styleSheet);

    auto* rows = new QGridLayout;
    addRow(rows, QStringLiteral("&Note"), noteSpin);
    addRow(rows, QStringLiteral("&Channel"), channelSpin);
    addRow(rows, QStringLiteral("&Value"), valueSpin);
    addRow(rows, QStringLiteral("Midi &Message Type"), typeCombo);
    // Without showActive the box is never created, and activeCheck stays null. The getters test
    // for that.
    if (showActive) {
        activeCheck = new QCheckBox(QStringLiteral("Activated"), this);
        activeCheck->setChecked(message.active != 0);
        rows->addWidget(activeCheck, rows->rowCount(), 1);
    }

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("push_ok"));
    // Pressing Enter in a field triggers OK.
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("push_cancel"));
    for (QPushButton* button : {okButton, cancelButton})
        button->setStyleSheet(styleSheet);
    connect(okButton, &QPushButton::clicked, this, &MidiNoteDialog::onOKClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(DialogMargin, DialogMargin, DialogMargin, DialogMargin);
    layout->addLayout(rows);
    // The stretch keeps the buttons at the bottom when the dialog is taller than its rows.
    layout->addStretch();
    layout->addLayout(buttons);

    setWindowTitle(QStringLiteral("Custom midi command"));
    setStyleSheet(styleSheet);
    setFixedSizeToFit(this, QSize(340, 240));
}

int MidiNoteDialog::getNoteValue() const
{
    return noteSpin->value();
}

int MidiNoteDialog::getChannelValue() const
{
    // Reverses the +1 of the display: a shown 10 is returned as 9.
    return channelSpin->value() - 1;
}

int MidiNoteDialog::getCCValue() const
{
    return valueSpin->value();
}

int MidiNoteDialog::getStatusMessage() const
{
    // currentIndex is -1 when the list has no current item. That case, like any index outside
    // StatusOfType, returns 0.
    const int index = typeCombo->currentIndex();
    return index >= 0 && index < static_cast<int>(StatusOfType.size()) ? StatusOfType[static_cast<std::size_t>(index)]
                                                                       : 0;
}

bool MidiNoteDialog::getActiveStatus() const
{
    // Reports false when the box was never created.
    return activeCheck && activeCheck->isChecked();
}

midiStatusMessage MidiNoteDialog::getMessage() const
{
    midiStatusMessage message;
    message.note = getNoteValue();
    message.channel = getChannelValue();
    message.value = getCCValue();
    message.cc = getStatusMessage();
    // Without the box the message is active (1). With it, the box's checked state decides.
    message.active = !activeCheck || activeCheck->isChecked() ? 1 : 0;
    return message;
}

void MidiNoteDialog::onOKClicked()
{
    accept();
}
