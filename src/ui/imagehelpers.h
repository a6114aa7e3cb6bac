#pragma once
#include <QString>
class QLabel;
class QPushButton;
void loadSvg(const QString& path, QLabel* label);
void loadIcon(QPushButton* button, const QString& path, int margin);
void loadIcon(QLabel* label, const QString& path, int margin);
