#pragma once

#include <QValidator>

// The characters that track and marker names and keys may hold on the unit:
// letters, digits, white space and ( ) [ ] # & + /. Letters become capitals as
// they are typed, as the unit keeps them, so nothing changes on commit.
//
// A refused character cannot be typed. Names from a file or from the unit may
// already hold some ("-" is common); they are tolerated, so the rest of the
// name can still be edited, and on Enter the user is asked whether to turn
// them into allowed ones (the setlist delegate asks). Only a "Replace"
// answer changes them.
class TrackTextValidator : public QValidator {
    Q_OBJECT

public:
    explicit TrackTextValidator(QObject* parent = nullptr);

    State validate(QString& input, int& position) const override;

    // The refused characters of a loaded text stay while it is edited.
    void tolerate(const QString& loaded);
    // The user chose to keep them: the text is then acceptable with them.
    void keepRefused() { m_keepRefused = true; }

    // What the editor tells when it refuses a character.
    static QString allowedText();
    static bool isAllowed(QChar character);
    // Each refused character of the text once, in order.
    static QString refusedCharacters(const QString& text);
    // Accents dropped as the unit drops them, every other refused character a
    // space, blanks collapsed: "SONG-2" is "SONG 2".
    static QString withAllowedCharacters(const QString& text);

private:
    int m_tolerated = 0;
    bool m_keepRefused = false;
};
