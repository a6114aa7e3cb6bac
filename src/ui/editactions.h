#pragma once

#include <QObject>

class QAction;
class QMenu;
class QWidget;

// Copy, Cut and Paste for one table: actions with the standard shortcuts,
// active while the table has the focus, and a context menu holding them.
// A read-only table offers Copy only.
class EditActions : public QObject {
    Q_OBJECT

public:
    explicit EditActions(QWidget* table);

    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    // The menu for a right click, holding the actions the table offers; the
    // owner may add its own entries. It deletes itself once closed.
    QMenu* buildMenu(QWidget* parent) const;

    QAction* copyAction = nullptr;
    QAction* cutAction = nullptr;
    QAction* pasteAction = nullptr;

private:
    QWidget* m_table;
    bool m_editable = true;
};
