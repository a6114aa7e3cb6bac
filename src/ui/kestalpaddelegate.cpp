#include "kestalpaddelegate.h"

#include "comboboxcolordelegate.h"
#include "dialogrunner.h"
#include "editorchanges.h"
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
#include <QPointer>

namespace {

inline constexpr int MaxPadNameLength = 6;
inline constexpr int FunctionEditorWidth = 190;
inline constexpr int OfferedColorCount = 9; // GREY is shown but not offered

// The function editor's entry for a cell's text: a custom command is the
// custom entry, whatever its message.
QString functionEntry(const QString& cellText)
{
    return cellText.contains(CustomMidiFunctionName) ? CustomMidiFunctionName : cellText;
}

// Selects the entry holding this value, adding one named for it when the list
// does not offer it, so that the editor shows what the pad holds.
void selectOrAdd(QComboBox* combo, const QString& text, const QVariant& value)
{
    int entry = combo->findData(value);
    if (entry < 0) {
        combo->addItem(text, value);
        entry = combo->count() - 1;
    }
    combo->setCurrentIndex(entry);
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
        auto* combo = static_cast<QComboBox*>(editor);
        const QPersistentModelIndex cell(index);
        connect(combo, &QComboBox::activated, combo, [combo, cell](int chosen) {
            if (combo->itemText(chosen) == CustomMidiFunctionName)
                chooseCustomMidi(combo, cell);
        });
    }
    commitBeforeModelChanges(this, editor, index);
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
        for (const QString& name : KestalData::featureMenu(static_cast<KESTAL_MODE>(mode)))
            combo->addItem(name, name);
        markUserChanges(combo);
        return combo;
    }
    if (row == KestalPadModel::ColorRow) {
        auto* combo = new QComboBox(parent);
        for (int color = 0; color < OfferedColorCount; ++color)
            combo->addItem(colorName(color), color);
        combo->setItemDelegate(new ComboBoxColorDelegate(combo));
        markUserChanges(combo);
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
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (index.row() == KestalPadModel::ColorRow) {
            selectOrAdd(combo, colorName(value.toInt()), value.toInt());
        } else {
            // A custom command selects the custom entry; a function this mode
            // does not know is added as the model names it.
            const QString entry = functionEntry(value.toString());
            selectOrAdd(combo, entry, entry);
        }
    }
    if (editor)
        clearUserChange(editor);
}

void KestalPadDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (index.row() == KestalPadModel::TriggerRow) {
        model->setData(index, serializeMidiStatusMessage(lastMessage), Qt::EditRole);
        return;
    }
    // Passing through a cell keeps what it holds, also a value the editor
    // does not offer (GREY, a function of another mode or firmware).
    if (!editor || !changedByUser(editor))
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, edit->text(), Qt::EditRole);
        return;
    }
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || combo->currentIndex() < 0)
        return;
    // The custom command is written when its dialog is accepted.
    if (isFunctionRow(index.row()) && combo->currentText() == CustomMidiFunctionName)
        return;
    model->setData(index, combo->currentData(), Qt::EditRole);
}

void KestalPadDelegate::chooseCustomMidi(QComboBox* combo, const QPersistentModelIndex& cell)
{
    const QString stored = cell.data(Qt::EditRole).toString();
    MidiNoteDialog dialog(stored.contains(CustomMidiFunctionName) ? stored : QString(), false);
    // The dialog takes the focus, which may close the editor meanwhile.
    const QPointer<QComboBox> editor(combo);
    const bool accepted = DialogRunner::exec(dialog) == QDialog::Accepted;
    if (accepted && cell.isValid()) {
        const QString text = CustomMidiFunctionName + QStringLiteral(" (")
            + serializeMidiStatusMessage(dialog.getMessage()) + QLatin1Char(')');
        // The view's model, as the view itself holds it.
        const_cast<QAbstractItemModel*>(cell.model())->setData(cell, text, Qt::EditRole);
    }
    if (!editor)
        return;
    if (!accepted) // Cancel keeps the function and its message as they were
        editor->setCurrentIndex(editor->findData(functionEntry(stored)));
    clearUserChange(editor);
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
    const QString cellText = index.data(Qt::EditRole).toString();
    qCDebug(catWindow) << "MIDI In Trigger" << cellText;
    MidiNoteDialog dialog(cellText, true);
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return;
    lastMessage = dialog.getMessage();
    setModelData(nullptr, model, index);
}
