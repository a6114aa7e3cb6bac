#include "kestalsetlistdelegate.h"

#include "setlist.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>

namespace {

inline constexpr int MaxMarkerNameLength = 38;
inline constexpr int MinBpm = 40;
inline constexpr int MaxBpm = 255;
inline constexpr int SecondsPerMinute = 60;

const QString& trackTextPattern()
{
    static const QString pattern = QStringLiteral("[A-Za-z0-9\\(\\)\\[\\]#&+/\\s]+");
    return pattern;
}

int partAsNumber(const QString& part)
{
    bool ok = false;
    const int number = part.toInt(&ok, 10);
    return ok ? number : 0;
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
    QWidget* editor = editorFor(parent, index.column());
    if (editor)
        editor->setProperty("styleRole", QStringLiteral("cellEditor")); // drawn opaque over the cell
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
        auto* spin = new QSpinBox(parent);
        spin->setRange(MinBpm, MaxBpm);
        return spin;
    }
    case KeyColumn:
        return createTextEditor(parent, MaxKeyLength);
    case LengthColumn: {
        auto* edit = new QLineEdit(parent);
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
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(trackTextPattern()), edit));
    return edit;
}

void KestalSetlistDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        spin->setValue(value.toInt());
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return;
    if (isTrackList(mode) && index.column() == LengthColumn)
        edit->setText(timeDisplay(value));
    else
        edit->setText(value.toString());
}

void KestalSetlistDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        spin->interpretText();
        model->setData(index, spin->value(), Qt::EditRole);
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return;
    if (isTrackList(mode) && index.column() == LengthColumn) {
        const QStringList parts = edit->text().split(QLatin1Char(':'));
        if (parts.size() == 2) {
            const int seconds = partAsNumber(parts.at(0)) * SecondsPerMinute + partAsNumber(parts.at(1));
            model->setData(index, QString::number(seconds), Qt::EditRole);
        }
        return;
    }
    // Leaving an emptied name or key keeps the stored text.
    if (edit->hasAcceptableInput())
        model->setData(index, edit->text().toUpper(), Qt::EditRole);
}

void KestalSetlistDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                 const QModelIndex& /*index*/) const
{
    editor->setGeometry(option.rect);
}

QString KestalSetlistDelegate::timeDisplay(const QVariant& seconds)
{
    const int total = seconds.toInt();
    return QStringLiteral("%1:%2")
        .arg(total / SecondsPerMinute, 2, 10, QLatin1Char('0'))
        .arg(total % SecondsPerMinute, 2, 10, QLatin1Char('0'));
}

void KestalSetlistDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == LengthColumn)
        option->text = timeDisplay(index.data(Qt::EditRole));
    if (index.column() != NameColumn)
        option->displayAlignment = Qt::AlignCenter;
}
