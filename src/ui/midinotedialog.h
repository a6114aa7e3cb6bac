#pragma once

#include "midistatusmessage.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QSpinBox;

// Edits one MIDI message: a pad's custom MIDI command, or with the "Activated"
// box its MIDI-in trigger. Starts from the message inside the first pair of
// parentheses of the given text, or the text itself.
class MidiNoteDialog : public QDialog {
    Q_OBJECT

public:
    MidiNoteDialog(const QString& text, bool showActive, QWidget* parent = nullptr);

    int getNoteValue() const;
    int getChannelValue() const; // counted from 0
    int getCCValue() const;
    int getStatusMessage() const; // 9 note, 11 control change, 12 program change
    bool getActiveStatus() const;
    // The message entered; without the "Activated" box it is always active.
    midiStatusMessage getMessage() const;

    QSpinBox* noteSpin = nullptr;
    QSpinBox* channelSpin = nullptr; // counted from 1, as the user counts
    QSpinBox* valueSpin = nullptr;
    QComboBox* typeCombo = nullptr;
    QCheckBox* activeCheck = nullptr; // only when asked to show it
    QString styleSheet;

public slots:
    void onOKClicked();
};
