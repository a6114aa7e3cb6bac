/*
 * Adds sentTextNote's note for the editor's current text to a given tooltip and keeps it current
 * as the text changes. When the note is empty, the plain tooltip is shown.
 */
#include "senttexthint.h"

#include "sysexcodec.h"

#include <QLineEdit>

namespace {

void updateTooltip(QLineEdit* editor, const QString& tooltip, const QString& text)
{
    const QString note = sentTextNote(text);
    if (note.isEmpty())
        editor->setToolTip(tooltip);
    else
        editor->setToolTip(tooltip.isEmpty() ? note : tooltip + QLatin1Char('\n') + note);
}

} // namespace

void showSentTextInTooltip(QLineEdit* editor, const QString& tooltip)
{
    updateTooltip(editor, tooltip, editor->text());
    // The editor is the context object, so the connection ends when the editor is destroyed.
    QObject::connect(editor, &QLineEdit::textChanged, editor,
                     [editor, tooltip](const QString& text) { updateTooltip(editor, tooltip, text); });
}
