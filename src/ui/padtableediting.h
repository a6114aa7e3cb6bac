#pragma once

#include <QObject>
#include <QString>

class CopyHistory;
class EditActions;
class KestalPadModel;
class QMenu;
class QPoint;
class QTableView;

// Copy, cut, paste and swap of pads in the pad table: one pad (the current
// column), the bank on screen, or the whole mode on screen. A paste lands on
// the pad, bank or mode of the same size under the cursor; pads that change
// mode take their functions by name, and a function the mode lacks refuses
// the whole paste. Each change of the computer copy is one step.
class PadTableEditing : public QObject {
    Q_OBJECT

public:
    enum Scope { Pad = 1, Bank = 4, Mode = 16 };

    PadTableEditing(QTableView* view, CopyHistory* history, QObject* parent = nullptr);

    void setModel(KestalPadModel* model, bool editable);
    EditActions* actions() const { return m_actions; }

    // The position in the pad list of the current pad; the bank's first without one.
    int currentPad() const;
    void copy(Scope scope);
    // Copies the pad, bank or mode, then clears it to empty pads.
    void cut(Scope scope);
    void paste();
    // Exchanges what was copied (still in its place) with the same amount here.
    void swapWithCopied();

signals:
    void refused(const QString& title, const QString& text);

private:
    void showMenu(const QPoint& position);
    void addScopeActions(QMenu* menu, const QString& verb, void (PadTableEditing::*act)(Scope));
    void storePads(const QString& text, const QList<struct pad>& pads);

    QTableView* m_view;
    CopyHistory* m_history;
    EditActions* m_actions;
    KestalPadModel* m_model = nullptr;
};
