#pragma once

#include <QTableView>

class QPushButton;

// The track table: "+" and "-" beside the row under the mouse, and "Add track
// to setlist" over an empty setlist. From the keyboard, Insert adds a track
// below the current row (at the front when there is none) and Delete removes
// the current row.
class HoverButtonTableView : public QTableView {
    Q_OBJECT

public:
    explicit HoverButtonTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // A read-only table still scrolls, selects and copies; it opens no editor
    // and offers no "+", "-" or "Add track to setlist".
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    QPushButton* addButton = nullptr;
    QPushButton* addTrackButton = nullptr;
    QPushButton* removeButton = nullptr;
    int hoveredRow = -1;

signals:
    void rowToAdd(int row);
    void rowToRemove(int row);

public slots:
    void onButtonAddClicked();
    void onButtonRemoveClicked();
    void updateAddTrackButtonVisibility();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool hasShape() const;
    void hideRowButtons();
    void placeRowButtons(const QModelIndex& index);
    void requestAdd(int row);
    void requestRemove(int row);

    bool m_readOnly = false;
    EditTriggers m_editTriggers;
};
