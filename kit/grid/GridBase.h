#pragma once
// Base grid view: the update bracket (cursor, painting and input locked) and the key rules of
// the in-place editor.
#include <QLineEdit>
#include <QTableView>

namespace kit {

// Where a key typed into the in-place editor goes.
enum class TEditorKey { Editor, Grid, Drop };
// Tab (without Alt), Esc, Page Up/Down, Up and Down go to the grid; Insert without modifiers
// too; Shift+Insert and Delete are dropped when the cell cannot be modified; Delete never
// reaches the grid; Left, Right, Home and End stay in the editor.
TEditorKey InplaceEditorKey(int key, Qt::KeyboardModifiers modifiers, bool canModify);

class TMyInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMyInplaceEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}
    bool CanModify = true;

signals:
    void keyForGrid(QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class TMyCustomGrid : public QTableView {
    Q_OBJECT
public:
    explicit TMyCustomGrid(QWidget *parent = nullptr);

    bool NowUpdating() const { return m_updating; }
    virtual void BeginUpdate();
    virtual void EndUpdate();

signals:
    void OnBeginUpdate();

private:
    bool m_updating = false;
};

} // namespace kit
