/*
 * Decides which characters the unit's names may hold. It checks typed text against that set while
 * tolerating as many refused characters as the loaded text had, and it can turn any text into its
 * allowed form.
 */
#include "tracktextvalidator.h"

#include "sysexcodec.h"

#include <QStringView>

namespace {

qsizetype refusedCount(QStringView text)
{
    qsizetype count = 0;
    for (const QChar character : text)
        count += TrackTextValidator::isAllowed(character) ? 0 : 1;
    return count;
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
    // Only the ASCII letters count, so an accented letter is refused here; withAllowedCharacters
    // passes the text through sevenBitForm before this check.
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

QString TrackTextValidator::refusedCharacters(const QString& text)
{
    QString refused;
    for (const QChar character : text) {
        if (!isAllowed(character) && !refused.contains(character))
            refused.append(character);
    }
    return refused;
}

void TrackTextValidator::tolerate(const QString& loaded)
{
    // The count is taken on the capitals because validate counts the upper-cased input, so both
    // sides measure the same text.
    m_tolerated = static_cast<int>(refusedCount(loaded.toUpper()));
    m_keepRefused = false;
}

QValidator::State TrackTextValidator::validate(QString& input, int& /*position*/) const
{
    input = input.toUpper();
    if (input.isEmpty())
        return Intermediate;
    const qsizetype refused = refusedCount(input);
    // More refused characters than the loaded text had means a new one was typed, and the
    // keystroke is refused: with 1 tolerated, "A-B" passes but "A-B-" does not.
    if (refused > m_tolerated)
        return Invalid;
    // Tolerated characters keep the text Intermediate, which holds back the editor's commit, until
    // keepRefused makes it Acceptable.
    return refused > 0 && !m_keepRefused ? Intermediate : Acceptable;
}
