/*
 * Presents one ConfigParams record as a two-column table of parameter names and values, reading
 * and writing it through a reference the owner keeps alive. numberField maps rows 0 to 3 onto the
 * record's number fields, so data, fieldValue and setData share one row-to-field mapping, while
 * the MIDI input row is handled apart as a boolean. Nine rows are reported, but only the first
 * five carry text.
 */
#include "kestalconfigmodel.h"

#include <QStringList>

namespace {

enum Row { DisplayModeRow = 0, ThemeRow, BrightnessRow, ModeRow, MidiInRow };

// Rows past the five fields are reported but stay empty.
constexpr int ReportedRows = 9;
constexpr int FieldRows = 5;
constexpr int ParameterColumn = 0;
constexpr int ValueColumn = 1;

// Built once on first call and indexed by row, so its order must follow Row.
const QStringList& parameterNames()
{
    static const QStringList names = {
        QStringLiteral("Alt Display"), QStringLiteral("Theme"),          QStringLiteral("Brightness"),
        QStringLiteral("Mode"),        QStringLiteral("MIDI In Status"),
    };
    return names;
}

// The number a row shows; null for the MIDI input row and the empty rows.
// Works on a record and on a read-only record alike.
template <typename Config>
auto* numberField(Config& config, int row)
{
    switch (row) {
    case DisplayModeRow:
        return &config.displayMode;
    case ThemeRow:
        return &config.theme;
    case BrightnessRow:
        return &config.brightness;
    case ModeRow:
        return &config.mode;
    default:
        // Cast so every branch returns the same pointer type; a bare nullptr would make the
        // deduced return types conflict.
        return static_cast<decltype(&config.mode)>(nullptr);
    }
}

} // namespace

KestalConfigModel::KestalConfigModel(ConfigParams& config, QObject* parent)
    : QAbstractTableModel(parent)
    , m_config(config)
{
}

int KestalConfigModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ReportedRows;
}

int KestalConfigModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant KestalConfigModel::fieldValue(int row) const
{
    if (const quint32* number = numberField(m_config, row))
        return *number;
    // Reached only for MidiInRow, since data() filters out rows from FieldRows on.
    return m_config.midiIn ? QStringLiteral("True") : QStringLiteral("False");
}

QVariant KestalConfigModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= FieldRows)
        return QVariant();
    if (index.column() == ParameterColumn)
        return parameterNames().at(index.row());
    if (index.column() == ValueColumn)
        return fieldValue(index.row());
    return QVariant();
}

QVariant KestalConfigModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    return section == ParameterColumn ? QStringLiteral("Parameter") : QStringLiteral("Value");
}

Qt::ItemFlags KestalConfigModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool KestalConfigModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // Rows 0 to 3 take value.toUInt(), so text that is not a number stores 0; row 4 takes toBool;
    // rows 5 to 8 are refused.
    if (quint32* number = numberField(m_config, index.row()))
        *number = value.toUInt();
    else if (index.row() == MidiInRow)
        m_config.midiIn = value.toBool();
    else
        return false;
    emit dataChanged(index, index);
    return true;
}

void KestalConfigModel::resetData(const ConfigParams& params)
{
    beginResetModel();
    // Copies the given record into the owner's record itself, not into a private copy.
    m_config = params;
    endResetModel();
}

void KestalConfigModel::onParametersChanged()
{
    // Covers the value column of all nine reported rows, for changes made to the record outside
    // this model.
    emit dataChanged(index(0, ValueColumn), index(ReportedRows - 1, ValueColumn));
}
