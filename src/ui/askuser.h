#pragma once

#include <QMap>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

// Runs the window's styled message box: title, text, icon, buttons and the
// buttons' own texts; returns the button clicked.
using AskUser = std::function<int(const QString& title, const QString& text, QMessageBox::Icon icon, int buttons,
                                  const QMap<int, QString>& buttonTexts)>;

// Makes a change of the computer copy one step of its history, named for the user.
using RecordStep = std::function<void(const QString& text, const std::function<void()>& change)>;

// Tells the user a file could not be written: that its folder cannot be, when
// so, otherwise the caller's title and text.
void reportUnwritableFile(const AskUser& ask, const QString& path, const QString& title, const QString& text);

// Opens the box from the event loop, outside the signal that asks for it.
void askLater(QObject* context, const AskUser& ask, const QString& title, const QString& text, QMessageBox::Icon icon);

// The lines escaped for a message box, one under the other.
QString htmlLines(const QStringList& lines);
