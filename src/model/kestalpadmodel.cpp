/*
 * Shows one bank of pads from the owner's list as a table, pads across and properties down,
 * starting at list position m_first. padAt turns a cell into a pad, refusing cells of other models
 * or past the list's end; data and setData then route the function rows through functionOf. Ids
 * become names through the mode's table and names become ids again, with a reversible text for ids
 * the table lacks and the custom-MIDI message carried inside the function text.
 */
#include "kestalpadmodel.h"

#include "kestaldata.h"
#include "midistatustext.h"
#include "nametables.h"

#include <QStringList>

#include <utility>

namespace {

constexpr int PropertyRows = 6;

// Works on a pad and on a read-only pad alike.
template <typename Pad>
auto& functionOf(Pad& shown, int row)
{
    switch (row) {
    case KestalPadModel::ShortFunctionRow:
        return shown.short_fct;
    case KestalPadModel::DoubleFunctionRow:
        return shown.double_fct;
    default:
        return shown.long_fct;
    }
}

// The custom message of the short, double and long function, in that order.
int customMessageSlot(int row)
{
    // Short, double and long rows are 1 to 3, giving slots 0 to 2 of midiInNote.
    return row - KestalPadModel::ShortFunctionRow;
}

bool isFunctionRow(int row)
{
    return row >= KestalPadModel::ShortFunctionRow && row <= KestalPadModel::LongFunctionRow;
}

const QString UnknownFunctionPrefix = QStringLiteral("Unknown function (");

} // namespace

QString KestalPadModel::unknownFunctionText(int id)
{
    return UnknownFunctionPrefix + QString::number(id) + QLatin1Char(')');
}

std::optional<int> KestalPadModel::unknownFunctionId(const QString& text)
{
    if (!text.startsWith(UnknownFunctionPrefix) || !text.endsWith(QLatin1Char(')')))
        return std::nullopt;
    bool ok = false;
    // For "Unknown function (151)" the prefix is 18 characters, so mid(18, 22 - 18 - 1) takes
    // "151"; text between the brackets that is not a number yields no id.
    const int id = text.mid(UnknownFunctionPrefix.size(), text.size() - UnknownFunctionPrefix.size() - 1).toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

KestalPadModel::KestalPadModel(QList<pad>& pads, int first, int last, KESTAL_MODE mode, QObject* parent)
    : QAbstractTableModel(parent)
    , mode(mode)
    , m_pads(pads)
    , m_first(first)
    , m_last(last)
{
}

int KestalPadModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : PropertyRows;
}

int KestalPadModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : PadsPerBank;
}

const pad* KestalPadModel::padAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= PropertyRows || index.column() >= PadsPerBank)
        return nullptr;
    const int position = m_first + index.column();
    // A bank near the end of a shorter list shows empty cells for its missing pads.
    if (position < 0 || position >= m_pads.size())
        return nullptr;
    return &m_pads.at(position);
}

pad* KestalPadModel::padAt(const QModelIndex& index)
{
    // The checks live in the const overload; this one reuses them, then takes a writable element.
    if (!std::as_const(*this).padAt(index))
        return nullptr;
    return &m_pads[m_first + index.column()];
}

QString KestalPadModel::functionText(const pad& shown, int row) const
{
    const int id = functionOf(shown, row);
    const QString name = KestalData::findFeatureName(mode, id);
    // An id absent from the mode's table, e.g. 151 in Pro Tools mode, shows as "Unknown function
    // (151)".
    if (name.isEmpty())
        return unknownFunctionText(id);
    if (name != CustomMidiFunctionName)
        return name;
    const midiStatusMessage& message = shown.midiInNote.at(customMessageSlot(row));
    // The custom-MIDI name is followed by the serialized message in brackets, so storeFunction can
    // read the message back from the same text.
    return name + QLatin1Char('(') + serializeMidiStatusMessage(message) + QLatin1Char(')');
}

// An unknown-function text gives back its number; otherwise the name lookup applies, mapping any
// custom-MIDI text to 197 and a name the mode lacks to -1.
void KestalPadModel::storeFunction(pad& edited, int row, const QString& text)
{
    // A function this mode does not know is kept as it came, by its number.
    functionOf(edited, row) = unknownFunctionId(text).value_or(KestalData::findFeatureId(mode, text));
    // The message is parsed from the whole cell text into the slot of the edited function only.
    if (text.contains(CustomMidiFunctionName))
        edited.midiInNote[customMessageSlot(row)] = deserializeMidiStatusMessage(text);
}

QVariant KestalPadModel::data(const QModelIndex& index, int role) const
{
    const pad* shown = padAt(index);
    if (!shown)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const int row = index.row();
    if (row == NameRow)
        return shown->name;
    if (isFunctionRow(row))
        return functionText(*shown, row);
    // What the screen shows for the trigger and the colour; the stored form to edit.
    const bool shownText = role == Qt::DisplayRole;
    if (row == TriggerRow)
        return shownText ? describeMidiMessage(shown->midiInTrig) : serializeMidiStatusMessage(shown->midiInTrig);
    // Any row past the trigger is the colour: its name for display, its number for editing.
    return shownText ? QVariant(colorName(shown->color)) : QVariant(shown->color);
}

QVariant KestalPadModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    static const QStringList rowTitles = {
        QStringLiteral("Name"),          QStringLiteral("Short Function"),  QStringLiteral("Double Function"),
        QStringLiteral("Long Function"), QStringLiteral("MIDI In Trigger"), QStringLiteral("Color"),
    };
    if (orientation == Qt::Vertical && section >= 0 && section < rowTitles.size())
        return rowTitles.at(section);
    if (orientation == Qt::Horizontal && section >= 0 && section < PadsPerBank)
        return QStringLiteral("Pad %1").arg(section + 1);
    return QVariant();
}

Qt::ItemFlags KestalPadModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool KestalPadModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    pad* edited = padAt(index);
    // Display-role writes are taken as well as edits and go through the same conversions.
    if (!edited || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    const int row = index.row();
    if (row == NameRow)
        edited->name = value.toString();
    else if (isFunctionRow(row))
        storeFunction(*edited, row, value.toString());
    else if (row == TriggerRow)
        edited->midiInTrig = deserializeMidiStatusMessage(value.toString());
    else
        edited->color = value.toInt();
    emit dataChanged(index, index);
    return true;
}

void KestalPadModel::setRange(int first, int last)
{
    // Inside a reset, since every cell now maps to other pads.
    beginResetModel();
    m_first = first;
    m_last = last;
    endResetModel();
}

void KestalPadModel::resetData()
{
    // An empty reset, so views re-read every cell after the owner changed the list or the mode.
    beginResetModel();
    endResetModel();
}

void KestalPadModel::onParametersChanged()
{
    resetData();
}
