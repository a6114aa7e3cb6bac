#include "kestalpaddelegate.h"

#include "comboboxcolordelegate.h"
#include "dialogrunner.h"
#include "kestaldata.h"
#include "kestalpadmodel.h"
#include "logcategories.h"
#include "midinotedialog.h"
#include "midistatustext.h"
#include "nametables.h"
#include "senttexthint.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {

inline constexpr int MaxPadNameLength = 6;
inline constexpr int FunctionEditorWidth = 190;
inline constexpr int OfferedColorCount = 9; // GREY is shown but not offered

QString noneFunctionName()
{
    return KestalData::findFeatureName(MODE_ABLETON, NoneFunctionId);
}

} // namespace

KestalPadDelegate::KestalPadDelegate(KESTAL_MODE initialMode, QObject* parent)
    : QStyledItemDelegate(parent)
    , mode(initialMode)
{
}

bool KestalPadDelegate::isFunctionRow(int row)
{
    return row == KestalPadModel::ShortFunctionRow || row == KestalPadModel::DoubleFunctionRow
        || row == KestalPadModel::LongFunctionRow;
}

QWidget* KestalPadDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                         const QModelIndex& index) const
{
    QWidget* editor = editorFor(parent, index.row());
    if (!editor)
        return nullptr;
    editor->setProperty("styleRole", QStringLiteral("cellEditor")); // drawn opaque over the cells
    if (isFunctionRow(index.row())) {
        // Wider than the cell, and wider still when the style's font needs it.
        editor->ensurePolished();
        editor->setFixedWidth(qMax(FunctionEditorWidth, editor->sizeHint().width()));
    }
    return editor;
}

QWidget* KestalPadDelegate::editorFor(QWidget* parent, int row) const
{
    if (row == KestalPadModel::NameRow) {
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(MaxPadNameLength);
        showSentTextInTooltip(edit, QString());
        return edit;
    }
    if (isFunctionRow(row)) {
        auto* combo = new QComboBox(parent);
        combo->addItems(KestalData::featureMenu(static_cast<KESTAL_MODE>(mode)));
        return combo;
    }
    if (row == KestalPadModel::ColorRow) {
        auto* combo = new QComboBox(parent);
        combo->addItems(Colors_toString.mid(0, OfferedColorCount));
        combo->setItemDelegate(new ComboBoxColorDelegate(combo));
        return combo;
    }
    // The trigger is edited only through its dialog: an inline editor would be
    // committed when the current cell moves, writing the last dialog's message
    // into whichever trigger it sat on.
    return nullptr;
}

void KestalPadDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(value.toString());
        return;
    }
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return;
    if (index.row() == KestalPadModel::ColorRow) {
        combo->setCurrentIndex(value.toInt());
        return;
    }
    const QString text = value.toString();
    combo->setCurrentIndex(text.contains(CustomMidiFunctionName) ? combo->count() - 1 : combo->findText(text));
}

void KestalPadDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (index.row() == KestalPadModel::TriggerRow) {
        model->setData(index, serializeMidiStatusMessage(lastMessage), Qt::EditRole);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, edit->text(), Qt::EditRole);
        return;
    }
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return;
    if (index.row() == KestalPadModel::ColorRow) {
        model->setData(index, combo->currentIndex(), Qt::EditRole);
        return;
    }
    QString text = combo->currentText();
    if (text == CustomMidiFunctionName)
        text = customMidiText(index.data(Qt::DisplayRole).toString());
    model->setData(index, text.isEmpty() ? noneFunctionName() : text, Qt::EditRole);
}

// The custom MIDI function with the message the user enters; empty when cancelled.
QString KestalPadDelegate::customMidiText(const QString& cellText)
{
    MidiNoteDialog dialog(cellText, false);
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return QString();
    return CustomMidiFunctionName + QStringLiteral(" (") + serializeMidiStatusMessage(dialog.getMessage())
        + QLatin1Char(')');
}

void KestalPadDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex& /*index*/) const
{
    editor->setGeometry(option.rect);
}

void KestalPadDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.row() != KestalPadModel::ColorRow) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The colour shows as its bar over the cell's background, not as its number.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    const QVariant color = index.data(Qt::EditRole);
    if (color.isValid())
        ComboBoxColorDelegate::paintColorBar(painter, option.rect, color.toInt());
}

bool KestalPadDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    if (index.row() == KestalPadModel::TriggerRow && opensTriggerDialog(event, option)) {
        editTrigger(model, index);
        // A key that opened the dialog must not also open the cell's editor.
        if (event->type() == QEvent::KeyPress)
            return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool KestalPadDelegate::opensTriggerDialog(const QEvent* event, const QStyleOptionViewItem& option) const
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        return option.rect.contains(mouse->position().toPoint());
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        return key == Qt::Key_F2 || key == Qt::Key_Space;
    }
    return false;
}

void KestalPadDelegate::editTrigger(QAbstractItemModel* model, const QModelIndex& index)
{
    const QString cellText = index.data(Qt::DisplayRole).toString();
    qCDebug(catWindow) << "MIDI In Trigger" << cellText;
    MidiNoteDialog dialog(cellText, true);
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return;
    lastMessage = dialog.getMessage();
    setModelData(nullptr, model, index);
}
