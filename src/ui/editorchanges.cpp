#include "editorchanges.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace {

const char* const ChangedProperty = "changedByUser";
const char* const LoadedTextProperty = "loadedText";

void markChanged(QWidget* editor)
{
    editor->setProperty(ChangedProperty, true);
}

} // namespace

void markUserChanges(QSpinBox* spin)
{
    // Text, not value: typing the value the box already shows still counts.
    QObject::connect(spin, &QSpinBox::textChanged, spin, [spin] { markChanged(spin); });
}

void markUserChanges(QComboBox* combo)
{
    // Only the user's choices (mouse, keys, wheel) activate an entry.
    QObject::connect(combo, &QComboBox::activated, combo, [combo] { markChanged(combo); });
}

void clearUserChange(QWidget* editor)
{
    editor->setProperty(ChangedProperty, false);
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setModified(false);
        edit->setProperty(LoadedTextProperty, edit->text());
    }
}

bool changedByUser(const QWidget* editor)
{
    // A fix-up on Enter sets the text anew, which clears the modified flag.
    if (const auto* edit = qobject_cast<const QLineEdit*>(editor))
        return edit->isModified() || edit->text() != edit->property(LoadedTextProperty).toString();
    return editor->property(ChangedProperty).toBool();
}

void commitBeforeModelChanges(const QAbstractItemDelegate* delegate, QWidget* editor, const QModelIndex& index)
{
    const QAbstractItemModel* model = index.model();
    if (!model)
        return;
    // The view connects itself to the delegate's commitData; createEditor,
    // where this runs, is const, but committing does not change the delegate.
    auto* committer = const_cast<QAbstractItemDelegate*>(delegate);
    const auto commit = [committer, editor] {
        // A released editor is hidden before it is deleted; it has been dealt with.
        if (!editor->isHidden())
            emit committer->commitData(editor);
    };
    using Model = QAbstractItemModel;
    QObject::connect(model, &Model::modelAboutToBeReset, editor, commit);
    QObject::connect(model, &Model::layoutAboutToBeChanged, editor, commit);
    QObject::connect(model, &Model::rowsAboutToBeInserted, editor, commit);
    QObject::connect(model, &Model::rowsAboutToBeRemoved, editor, commit);
    QObject::connect(model, &Model::rowsAboutToBeMoved, editor, commit);
    QObject::connect(model, &Model::columnsAboutToBeInserted, editor, commit);
    QObject::connect(model, &Model::columnsAboutToBeRemoved, editor, commit);
    QObject::connect(model, &Model::columnsAboutToBeMoved, editor, commit);
}
