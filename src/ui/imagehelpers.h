#pragma once

#include <QString>

class QLabel;
class QPushButton;

// Resource images on labels and buttons. A missing or unreadable file leaves
// the label transparent or the icon empty. Images are drawn at the screen's
// pixel density, so they stay sharp on high-density screens.

// Renders an SVG at the label's current size; a later resize stretches it.
void loadSvg(const QString& path, QLabel* label);
// The icon fills the button less the margin in each direction.
void loadIcon(QPushButton* button, const QString& path, int margin);
// Shows the image scaled to the label; margin is not used.
void loadIcon(QLabel* label, const QString& path, int margin);
