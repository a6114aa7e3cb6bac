#pragma once

#include "kestalmode.h"
#include "pad.h"

#include <QAbstractTableModel>
#include <QList>

#include <optional>

// One bank of four pads as a table: the pads are the columns, their
// properties the rows. Edits go straight into the owner's list. The display
// role is what the screen shows (the trigger in words, the colour by name);
// the edit role is the stored form (the trigger's text form, the colour's
// number).
class KestalPadModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Row { NameRow = 0, ShortFunctionRow, DoubleFunctionRow, LongFunctionRow, TriggerRow, ColorRow };

    KestalPadModel(QList<pad>& pads, int first, int last, KESTAL_MODE mode, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void setRange(int first, int last);
    int firstPad() const { return m_first; }
    int lastPad() const { return m_last; }
    void resetData();

    // A function id outside the mode's table is shown, and read back, as
    // "Unknown function (151)", so that passing through its cell keeps it.
    static QString unknownFunctionText(int id);
    static std::optional<int> unknownFunctionId(const QString& text);

    // Names the functions; the owner assigns it when the shown mode changes.
    KESTAL_MODE mode;

public slots:
    void onParametersChanged();

private:
    pad* padAt(const QModelIndex& index);
    const pad* padAt(const QModelIndex& index) const;
    QString functionText(const pad& shown, int row) const;
    void storeFunction(pad& edited, int row, const QString& text);

    QList<pad>& m_pads;
    int m_first;
    int m_last;
};
