/*
 * Supplies the setlist table's cell editors and moves values between them and the model.
 * createEditor picks an editor per column through editorFor, which depends on whether mode is a
 * track list; text editors carry a TrackTextValidator as a child. setEditorData loads the stored
 * value and clears the change mark, so setModelData writes only cells the user changed.
 * eventFilter catches commit keys on line edits and settles refused characters through a question
 * before the base class commits. m_asking keeps the editor open while that question is shown.
 */
#include "kestalsetlistdelegate.h"

#include "dialogrunner.h"
#include "editorchanges.h"
#include "naminghelpers.h"
#include "senttexthint.h"
#include "setlist.h"
#include "stylesheet.h"
#include "tracktextvalidator.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <QLineEdit>
#include <QSpinBox>
#include <QToolTip>

namespace {

inline constexpr int MaxMarkerNameLength = 38;
inline constexpr int MinBpm = 40;
inline constexpr int MaxBpm = 255;
inline constexpr int SecondsPerMinute = 60;
inline constexpr int MinutesInShortMask = 100;

// An empty or non-decimal part counts as 0: "05:" splits into "05" and "", which setModelData
// turns into 300 seconds.
int partAsNumber(const QString& part)
{
    bool ok = false;
    const int number = part.toInt(&ok, 10);
    return ok ? number : 0;
}

// Only key presses that end the edit count here: Return, Enter, Tab and Backtab.
bool isCommitKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

// Whether the user lets the refused characters be replaced.
bool userAgreesToReplace(const QString& refused)
{
    // A modal question that lists the refused characters with the allowed ones; Replace is the
    // default button, so Enter agrees.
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

KestalSetlistDelegate::KestalSetlistDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
    setObjectName(QStringLiteral("KestalSetlistDelegate"));
}

void KestalSetlistDelegate::setMode(KESTAL_MODE newMode)
{
    mode = newMode;
}

QWidget* KestalSetlistDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                             const QModelIndex& index) const
{
    // A null editor leaves the cell read-only: the number column, and in marker lists every column
    // but the name.
    QWidget* editor = editorFor(parent, index.column());
    if (!editor)
        return nullptr;
    editor->setProperty("styleRole", QStringLiteral("cellEditor")); // drawn opaque over the cell
    commitBeforeModelChanges(this, editor, index);
    return editor;
}

QWidget* KestalSetlistDelegate::editorFor(QWidget* parent, int column) const
{
    if (!isTrackList(mode))
        return column == NameColumn ? createTextEditor(parent, MaxMarkerNameLength) : nullptr;
    switch (column) {
    case NameColumn:
        return createTextEditor(parent, MaxTrackNameLength);
    case BpmColumn: {
        // The spin box clamps what it shows of a stored BPM outside 40 to 255.
        auto* spin = new QSpinBox(parent);
        spin->setRange(MinBpm, MaxBpm);
        markUserChanges(spin);
        return spin;
    }
    case KeyColumn:
        return createTextEditor(parent, MaxKeyLength);
    case LengthColumn: {
        auto* edit = new QLineEdit(parent);
        // Two digits each of minutes and seconds; setEditorData widens the mask for longer stored
        // lengths.
        edit->setInputMask(QStringLiteral("99:99"));
        return edit;
    }
    default:
        return nullptr;
    }
}

QWidget* KestalSetlistDelegate::createTextEditor(QWidget* parent, int maxLength) const
{
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    edit->setValidator(new TrackTextValidator(edit));
    showSentTextInTooltip(edit, TrackTextValidator::allowedText());
    // Says at once why a typed character did not appear.
    connect(edit, &QLineEdit::inputRejected, edit, [edit] {
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), TrackTextValidator::allowedText(), edit);
    });
    return edit;
}

void KestalSetlistDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        const QSignalBlocker loading(spin);
        // The stored value is loaded with signals blocked and the change mark is cleared at the
        // end, so loading never counts as the user's change.
        spin->setValue(value.toInt());
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        if (isTrackList(mode) && index.column() == LengthColumn) {
            // Three digits of minutes when the stored length needs them.
            const bool longLength = value.toInt() / SecondsPerMinute >= MinutesInShortMask;
            edit->setInputMask(longLength ? QStringLiteral("999:99") : QStringLiteral("99:99"));
            edit->setText(timeDisplay(value));
        } else {
            if (auto* validator = edit->findChild<TrackTextValidator*>())
                validator->tolerate(value.toString());
            edit->setText(value.toString());
        }
    }
    clearUserChange(editor);
}

void KestalSetlistDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Passing through a cell keeps what it holds, also what its editor cannot
    // show: a BPM of 0 or 300, a length of 100 minutes.
    if (!changedByUser(editor))
        return;
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // Takes in digits still being typed, which value() would not hold yet.
        spin->interpretText();
        model->setData(index, spin->value(), Qt::EditRole);
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return;
    if (isTrackList(mode) && index.column() == LengthColumn) {
        const QStringList parts = edit->text().split(QLatin1Char(':'));
        // Text without exactly one colon writes nothing. "03:25" becomes 3 * 60 + 25 = 205, stored
        // as the string "205".
        if (parts.size() == 2) {
            const int seconds = partAsNumber(parts.at(0)) * SecondsPerMinute + partAsNumber(parts.at(1));
            model->setData(index, QString::number(seconds), Qt::EditRole);
        }
        return;
    }
    // Leaving an emptied name or key keeps the stored text. Characters the
    // editor refuses can only be ones the name held before; they stay.
    if (!edit->text().isEmpty())
        model->setData(index, edit->text().toUpper(), Qt::EditRole);
}

bool KestalSetlistDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The question takes the focus; the editor must stay open meanwhile.
    if (m_asking && event->type() == QEvent::FocusOut)
        return true;
    // Commit keys on a line edit are checked before the base class ends the edit and commits the
    // text.
    if (auto* edit = qobject_cast<QLineEdit*>(object); edit && isCommitKey(event))
        settleRefusedCharacters(edit);
    return QStyledItemDelegate::eventFilter(object, event);
}

void KestalSetlistDelegate::settleRefusedCharacters(QLineEdit* edit)
{
    auto* validator = edit->findChild<TrackTextValidator*>();
    const QString refused = TrackTextValidator::refusedCharacters(edit->text());
    // Nothing is asked for the length editor, which has no TrackTextValidator, while a question is
    // already open, or for text the editor accepts.
    if (!validator || m_asking || refused.isEmpty() || edit->hasAcceptableInput())
        return;
    // Set around the modal question, so the focus it takes does not close the editor and a second
    // commit key asks nothing.
    m_asking = true;
    const bool replace = userAgreesToReplace(refused);
    m_asking = false;
    if (replace)
        edit->setText(TrackTextValidator::withAllowedCharacters(edit->text()));
    else
        validator->keepRefused();
}

void KestalSetlistDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                 const QModelIndex& /*index*/) const
{
    editor->setGeometry(option.rect);
}

QString KestalSetlistDelegate::timeDisplay(const QVariant& seconds)
{
    return minutesAndSeconds(seconds.toInt());
}

void KestalSetlistDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Every column but the name is centred.
    if (index.column() != NameColumn)
        option->displayAlignment = Qt::AlignCenter;
}
