#pragma once
// A combo-box-like edit whose drop-down list is a tree; the lookup variant shows a data-aware
// tree over a list data source and keeps the key of the chosen node.
#include "platform/db/DataSet.h"
#include "platform/db/Prop.h"
#include "trees/DBTreeView.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace trees {

enum TTVTextStyle { tvtsShort, tvtsFull };

// The texts from the top-level ancestor down to node, joined by separator; an empty text adds
// nothing (no doubled separators).
QString NodePathText(const QTreeWidgetItem *node, const QString &separator);

// Where the drop-down opens for a control whose client rectangle (in screen coordinates) is
// client: below it, or above it when it would leave the bottom of the screen; left-aligned, or
// against the right edge when it would leave the screen on the right; never left of 0.
QPoint DropDownPlacement(const QRect &client, const QSize &form, const QSize &screen);

// Whether the last selection change in a drop-down tree was allowed.
bool LastChangeAllowed();

class TCustomAutoTreeViewEdit : public QWidget {
    Q_OBJECT
public:
    explicit TCustomAutoTreeViewEdit(QWidget *parent = nullptr);
    ~TCustomAutoTreeViewEdit() override;

    QFrame *DropDownForm() const { return m_form; }
    TCustomAutoTreeView *TreeView() const { return m_tree; }
    bool CanSelectParents = true;
    Qt::Alignment Alignment = Qt::AlignLeft;
    QChar DividedChar() const { return m_dividedChar; }
    void SetDividedChar(QChar c);
    int DropDownRows = 7;
    bool DroppedDown() const { return m_droppedDown; }
    bool ClosedByDeactivate() const { return m_closedByDeactivate; }
    TTVTextStyle TextStyle = tvtsShort;
    QString Text() const { return m_text; }
    void SetText(const QString &text);

    std::function<void(QObject *sender)> OnDropDown;
    std::function<void(QObject *sender, bool accept)> OnCloseUp;

    virtual void AcceptSelection();
    virtual void BeforeDropDown() {}
    virtual void CloseUp(bool accept);
    virtual void DropDown();

    int ButtonWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Takes over the drop-down tree's change, double-click and key handling.
    virtual void CreateTreeView();
    void setTree(TCustomAutoTreeView *tree) { m_tree = tree; }
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateHeight();
    QFrame *m_form = nullptr;
    QPointer<TCustomAutoTreeView> m_tree;
    QChar m_dividedChar = QLatin1Char('.');
    QString m_text;
    bool m_droppedDown = false;
    bool m_closedByDeactivate = false;
    bool m_closing = false;
};

class TCustomLookUpTreeView;

class TDataLinkLookUpTreeView : public platform::db::TDataLink {
public:
    explicit TDataLinkLookUpTreeView(TCustomLookUpTreeView *owner) : m_owner(owner) {}

protected:
    void ActiveChanged() override;

private:
    TCustomLookUpTreeView *m_owner;
};

class TCustomLookUpTreeView : public TCustomAutoTreeViewEdit {
    Q_OBJECT
public:
    explicit TCustomLookUpTreeView(QWidget *parent = nullptr);
    ~TCustomLookUpTreeView() override;

    TDBTreeView *DBTree() const { return m_dbTree; }
    platform::db::TDataSource *ListSource() const { return m_link.DataSource(); }
    void SetListSource(platform::db::TDataSource *source) { m_link.SetDataSource(source); }
    QVariant KeyValue() const { return m_keyValue; }
    void SetKeyValue(const QVariant &key) { m_keyValue = key; }

    platform::db::TProp<QString> KeyField;
    platform::db::TProp<QString> ParentField;
    platform::db::TProp<QString> ListField;
    platform::db::TProp<QString> DisplayField;
    platform::db::TProp<QString> ImageIndexField;
    platform::db::TProp<QString> StateIndexField;
    std::function<void(QObject *sender, QString &displayText)> OnSetDisplayItemText;

    TDBTreeViewOptions Options() const { return m_dbTree->Options(); }
    void SetOptions(TDBTreeViewOptions options) { m_dbTree->SetOptions(options); }
    QString RootValue() const { return m_dbTree->RootValue(); }
    void SetRootValue(const QString &value) { m_dbTree->SetRootValue(value); }

    void AcceptSelection() override;
    void CloseUp(bool accept) override;
    void DropDown() override;

protected:
    void CreateTreeView() override;

private:
    friend class TDataLinkLookUpTreeView;
    void resolveListFields();
    TDataLinkLookUpTreeView m_link;
    TDBTreeView *m_dbTree = nullptr;
    QVariant m_keyValue;
    platform::db::TField *m_keyField = nullptr;
    platform::db::TField *m_listField = nullptr;
    platform::db::TField *m_parentField = nullptr;
};

class TLookUpTreeView : public TCustomLookUpTreeView {
    Q_OBJECT
public:
    using TCustomLookUpTreeView::TCustomLookUpTreeView;
};

} // namespace trees
