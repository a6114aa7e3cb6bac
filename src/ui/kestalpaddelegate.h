#pragma once
#include "kestalmode.h"
#include <QStyledItemDelegate>
// Placeholder until pad editing lands.
class KestalPadDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    KestalPadDelegate(KESTAL_MODE mode, QObject* parent = nullptr) : QStyledItemDelegate(parent), mode(mode) {}
    int mode = 0;
};
