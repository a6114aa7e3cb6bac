/*
 * Qt table model over a configuration record held by reference: named parameter and value rows,
 * where edits change the owner's record at once and resetData replaces its contents inside a model
 * reset.
 */
#pragma once

#include "configparams.h"

#include <QAbstractTableModel>

// A device configuration as a parameter/value table; edits go straight into
// the owner's record.
class KestalConfigModel : public QAbstractTableModel {
    Q_OBJECT

public:
    KestalConfigModel(ConfigParams& config, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void resetData(const ConfigParams& params);

public slots:
    void onParametersChanged();

private:
    QVariant fieldValue(int row) const;

    // Bound to the owner's record, which must outlive the model.
    ConfigParams& m_config;
};
