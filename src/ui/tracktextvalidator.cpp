#include "tracktextvalidator.h"

#include "dialogrunner.h"
#include "stylesheet.h"
#include "sysexcodec.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringView>

namespace {

QString refusedCharacters(QStringView text)
{
    QString refused;
    for (const QChar character : text) {
        if (!TrackTextValidator::isAllowed(character) && !refused.contains(character))
            refused.append(character);
    }
    return refused;
}

qsizetype refusedCount(QStringView text)
{
    qsizetype count = 0;
    for (const QChar character : text)
        count += TrackTextValidator::isAllowed(character) ? 0 : 1;
    return count;
}

// Whether the user lets the refused characters be replaced.
bool userAgreesToReplace(const QString& refused)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Characters the Kestal does not take"),
                    QStringLiteral("This name holds characters the Kestal does not take: %1\n%2.\n\n"
                                   "Replace them with spaces?")
                        .arg(refused, TrackTextValidator::allowedText()));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Replace"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Keep"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setStyleSheet(applicationStyleSheet());
    return DialogRunner::exec(box) == QMessageBox::Yes;
}

} // namespace

TrackTextValidator::TrackTextValidator(QObject* parent)
    : QValidator(parent)
{
}

QString TrackTextValidator::allowedText()
{
    return QStringLiteral("Allowed: letters, digits, spaces and ( ) [ ] # & + /");
}

bool TrackTextValidator::isAllowed(QChar character)
{
    const char16_t code = character.unicode();
    const bool letter = (code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z');
    const bool digit = code >= u'0' && code <= u'9';
    return letter || digit || character.isSpace() || QStringView(u"()[]#&+/").contains(character);
}

QString TrackTextValidator::withAllowedCharacters(const QString& text)
{
    QString result = sevenBitForm(text);
    for (QChar& character : result) {
        if (!isAllowed(character))
            character = QLatin1Char(' ');
    }
    return result.simplified();
}

void TrackTextValidator::tolerate(const QString& loaded)
{
    m_tolerated = static_cast<int>(refusedCount(loaded.toUpper()));
    m_keepRefused = false;
}

QValidator::State TrackTextValidator::validate(QString& input, int& /*position*/) const
{
    input = input.toUpper();
    if (input.isEmpty())
        return Intermediate;
    const qsizetype refused = refusedCount(input);
    if (refused > m_tolerated)
        return Invalid;
    return refused > 0 && !m_keepRefused ? Intermediate : Acceptable;
}

void TrackTextValidator::fixup(QString& input) const
{
    const QString refused = refusedCharacters(input);
    if (refused.isEmpty())
        return;
    if (userAgreesToReplace(refused))
        input = withAllowedCharacters(input);
    else
        m_keepRefused = true;
}
