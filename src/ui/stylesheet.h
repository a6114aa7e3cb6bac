#pragma once

#include <QString>

// The application's style sheet (":/stylesheet.css"); empty when the resource
// cannot be read, which leaves widgets unstyled.
QString applicationStyleSheet();
