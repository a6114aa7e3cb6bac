#pragma once
#include "kestalmode.h"
#include <QStyledItemDelegate>
// Placeholder until the setlist views land.
class KestalSetlistDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit KestalSetlistDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    void setMode(KESTAL_MODE value) { mode = value; }
    KESTAL_MODE mode = MODE_ABLETON;
};
