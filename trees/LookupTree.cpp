/*
 * Implements a combo-box-like control whose drop-down is a popup frame holding a tree. DropDown
 * sizes the frame from DropDownRows, places it with DropDownPlacement and gives the tree focus.
 * CloseUp can first copy the chosen node's text through AcceptSelection, then hides the frame;
 * m_closing marks that hide as its own, so the event filter does not treat it as an outside click.
 * The lookup subclass fills a data-aware tree from the list source on each drop-down, remembers
 * the chosen record's key on accept and detaches the tree from its data again on close-up.
 */
#include "trees/LookupTree.h"

#include "platform/core/UiService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <QVBoxLayout>

using namespace platform::db;

namespace trees {

namespace {
// Shared by every drop-down tree in the process: the OnChanging handler writes it and the
// double-click handler reads it, so a double-click on a node whose selection was refused does not
// close the drop-down.
bool g_lastChangeAllowed = true;
}

bool LastChangeAllowed() { return g_lastChangeAllowed; }

QString NodePathText(const QTreeWidgetItem *node, const QString &separator)
{
    QStringList parts;
    // Walks from node up to its top-level ancestor and prepends each text, so the result reads top
    // down: for C under an empty-text node under A, with separator '.', the result is A.C.
    for (const QTreeWidgetItem *n = node; n; n = n->parent())
        if (!n->text(0).isEmpty())
            parts.prepend(n->text(0));
    return parts.join(separator);
}

QPoint DropDownPlacement(const QRect &client, const QSize &form, const QSize &screen)
{
    // With a 1024x768 screen and a 145x120 form, a client at (100, 50) of height 20 gives left 98
    // and top 69, just below it; a client at top 700 has bottom 720, and 720 + 120 + 1 exceeds
    // 768, so top becomes 700 - 120 - 2 = 578, above it.
    const int clientBottom = client.top() + client.height();
    int left = client.left() - 2;
    // At client left 950, 950 + 145 + 1 exceeds 1024, so left becomes 1024 - 145 - 2 = 877.
    if (client.left() + form.width() + 1 > screen.width())
        left = screen.width() - form.width() - 2;
    if (left < 0)
        left = 0;
    int top = clientBottom - 1;
    if (clientBottom + form.height() + 1 > screen.height())
        top = client.top() - form.height() - 2;
    return QPoint(left, top);
}

// ---------------------------------------------------------------------------------------------
// TCustomAutoTreeViewEdit

TCustomAutoTreeViewEdit::TCustomAutoTreeViewEdit(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_form = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
    m_form->setObjectName(QStringLiteral("DropDownForm"));
    m_form->setFrameShape(QFrame::Box);
    // The press that closes the drop-down must not open it again.
    m_form->setAttribute(Qt::WA_NoMouseReplay);
    m_form->installEventFilter(this);
    auto *layout = new QVBoxLayout(m_form);
    layout->setContentsMargins(0, 0, 0, 0);
    // Inside this constructor the virtual call runs this class's version, and m_tree is still
    // null, so it returns at once; a subclass that supplies a tree calls it again from its own
    // constructor.
    CreateTreeView();
    resize(145, sizeHint().height());
    updateHeight();
}

TCustomAutoTreeViewEdit::~TCustomAutoTreeViewEdit()
{
    m_closing = true;
    if (m_form)
        m_form->removeEventFilter(this);
}

void TCustomAutoTreeViewEdit::CreateTreeView()
{
    if (!m_tree)
        return;
    m_tree->installEventFilter(this);
    // Refuses the selection of a node that has children while CanSelectParents is off, and records
    // the outcome for the double-click handler.
    m_tree->OnChanging = [this](QObject *, TTreeNode *node, bool &allow) {
        g_lastChangeAllowed = true;
        if (!CanSelectParents && NodeHasChildren(node)) {
            g_lastChangeAllowed = false;
            allow = false;
        }
    };
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *, int) {
        // Exceptions from CloseUp are shown as error messages instead of leaving the Qt slot; the
        // event handlers below do the same.
        try {
            if (m_tree->currentItem() && g_lastChangeAllowed)
                CloseUp(true);
        } catch (const std::exception &e) {
            platform::ui().error(this, QString::fromUtf8(e.what()));
        }
    });
}

void TCustomAutoTreeViewEdit::SetDividedChar(QChar c)
{
    m_dividedChar = c;
    update();
}

void TCustomAutoTreeViewEdit::SetText(const QString &text)
{
    m_text = text;
    update();
}

int TCustomAutoTreeViewEdit::ButtonWidth() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }

QSize TCustomAutoTreeViewEdit::sizeHint() const
{
    QStyleOptionFrame opt;
    opt.initFrom(this);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this);
    return QSize(145, fontMetrics().height() + 2 * frame + 4);
}

void TCustomAutoTreeViewEdit::updateHeight() { setFixedHeight(sizeHint().height()); }

void TCustomAutoTreeViewEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateHeight();
    QWidget::changeEvent(event);
}

void TCustomAutoTreeViewEdit::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    opt.editable = false;
    opt.frame = true;
    style()->drawComplexControl(QStyle::CC_ComboBox, &opt, &p, this);
    // The text is drawn highlighted only while the control has focus and the drop-down is closed.
    const bool highlighted = hasFocus() && !m_droppedDown;
    // The text stays left of the button area: with areaWidth 128 and a 40-pixel text, right
    // alignment puts x at 85 and centring puts it at 44, and the clip keeps long text out of the
    // button.
    const int areaWidth = width() - ButtonWidth();
    const QRect clip(1, 1, std::max(0, areaWidth - 2), std::max(0, height() - 2));
    const int textWidth = fontMetrics().horizontalAdvance(m_text);
    int x = 2;
    if (Alignment & Qt::AlignRight)
        x = areaWidth - textWidth - 3;
    else if (Alignment & Qt::AlignHCenter)
        x = (areaWidth - textWidth) / 2;
    const QRect textRect(x, 2, textWidth, fontMetrics().height());
    p.setClipRect(clip);
    if (highlighted) {
        p.fillRect(clip.adjusted(1, 1, -1, -1), palette().color(QPalette::Highlight));
        p.setPen(palette().color(QPalette::HighlightedText));
    } else {
        p.setPen(palette().color(QPalette::Text));
    }
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_text);
    if (highlighted) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = clip.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void TCustomAutoTreeViewEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        try {
            // A press that arrives right after a click outside hid the drop-down
            // (m_closedByDeactivate) does not reopen it; the flag is cleared after every press.
            if (m_droppedDown)
                CloseUp(false);
            else if (!m_closedByDeactivate)
                DropDown();
        } catch (const std::exception &e) {
            platform::ui().error(this, QString::fromUtf8(e.what()));
        }
    }
    m_closedByDeactivate = false;
    QWidget::mousePressEvent(event);
}

void TCustomAutoTreeViewEdit::keyPressEvent(QKeyEvent *event)
{
    // The usual keys of a drop-down box.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        try {
            DropDown();
        } catch (const std::exception &e) {
            platform::ui().error(this, QString::fromUtf8(e.what()));
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void TCustomAutoTreeViewEdit::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void TCustomAutoTreeViewEdit::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

bool TCustomAutoTreeViewEdit::eventFilter(QObject *watched, QEvent *event)
{
    try {
        // A Hide of the form while still dropped down that CloseUp did not cause (m_closing false)
        // means the popup closed itself; the flag is cleared once the event loop runs, so later
        // presses open it again.
        if (watched == m_form && event->type() == QEvent::Hide && m_droppedDown && !m_closing) {
            // Closed by a click elsewhere.
            m_closedByDeactivate = true;
            CloseUp(false);
            QTimer::singleShot(0, this, [this] { m_closedByDeactivate = false; });
        } else if (watched == m_tree && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape) {
                CloseUp(false);
                return true;
            }
            // Return or Enter is consumed even when the current node may not be chosen, so the key
            // never reaches the tree.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_tree->currentItem()) {
                if (CanSelectParents || !NodeHasChildren(m_tree->currentItem()))
                    CloseUp(true);
                return true;
            }
        }
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TCustomAutoTreeViewEdit::AcceptSelection()
{
    if (!m_tree || !m_tree->currentItem())
        return;
    TTreeNode *node = m_tree->currentItem();
    // tvtsFull shows the whole path joined by the divider character; otherwise only the node's own
    // text is shown.
    SetText(TextStyle == tvtsFull ? NodePathText(node, QString(m_dividedChar)) : node->text(0));
}

void TCustomAutoTreeViewEdit::DropDown()
{
    if (m_droppedDown)
        return;
    if (OnDropDown)
        OnDropDown(this);
    BeforeDropDown();
    m_form->setFont(font());
    const int formWidth = width(); // never narrower than the control
    // The height fits DropDownRows lines plus 5 pixels: a 16-pixel font and 7 rows give 117.
    const int formHeight = QFontMetrics(font()).height() * DropDownRows + 5;
    m_form->resize(formWidth, formHeight);
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    QScreen *scr = screen();
    const QRect screenRect = scr ? scr->geometry() : QRect(0, 0, 1024, 768);
    // Placement is computed relative to the screen's top-left corner and then shifted back; a
    // fixed 1024x768 rectangle is used when the widget has no screen.
    const QRect client(origin - screenRect.topLeft(), size());
    const QPoint pos = DropDownPlacement(client, m_form->size(), screenRect.size()) + screenRect.topLeft();
    // Set before show, so the Hide filter and paintEvent already see the open state.
    m_droppedDown = true;
    m_form->move(pos);
    m_form->show();
    if (m_tree)
        m_tree->setFocus(Qt::PopupFocusReason);
    update();
}

void TCustomAutoTreeViewEdit::CloseUp(bool accept)
{
    // The selection is taken before the open state is cleared, and OnCloseUp fires even when the
    // drop-down was not open.
    if (accept)
        AcceptSelection();
    if (m_droppedDown) {
        if (QWidget *grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        m_droppedDown = false;
        update();
    }
    if (OnCloseUp)
        OnCloseUp(this, accept);
    // m_closing marks this hide as deliberate, so eventFilter does not call CloseUp again.
    m_closing = true;
    m_form->hide();
    m_closing = false;
}

// ---------------------------------------------------------------------------------------------
// TCustomLookUpTreeView

void TDataLinkLookUpTreeView::ActiveChanged() { m_owner->resolveListFields(); }

TCustomLookUpTreeView::TCustomLookUpTreeView(QWidget *parent) : TCustomAutoTreeViewEdit(parent), m_link(this)
{
    // Runs the override now that this object is fully built; the base constructor's call only
    // reached the base version.
    CreateTreeView();
    auto resolve = [this] { resolveListFields(); };
    KeyField.setOnChange(resolve);
    ListField.setOnChange(resolve);
}

TCustomLookUpTreeView::~TCustomLookUpTreeView()
{
    blockSignals(true); // the window listening may be half gone
    OnDropDown = nullptr;
    OnCloseUp = nullptr;
    if (m_dbTree)
        m_dbTree->SetDataSource(nullptr);
    m_link.SetDataSource(nullptr);
}

void TCustomLookUpTreeView::CreateTreeView()
{
    // The tree is created only once; the check on m_dbTree makes repeated calls do nothing.
    if (m_dbTree)
        return;
    m_keyValue = QVariant();
    m_dbTree = new TDBTreeView(DropDownForm());
    m_dbTree->setObjectName(QStringLiteral("DBTree"));
    DropDownForm()->layout()->addWidget(m_dbTree);
    setTree(m_dbTree);
    TCustomAutoTreeViewEdit::CreateTreeView();
}

void TCustomLookUpTreeView::resolveListFields()
{
    // All three are cleared first, so an inactive link or a missing dataset leaves them null.
    m_keyField = m_listField = m_parentField = nullptr;
    TDataSet *ds = m_link.DataSet();
    if (!m_link.Active() || !ds)
        return;
    m_keyField = ds->FindField(KeyField());
    m_listField = ds->FindField(ListField());
    m_parentField = ds->FindField(ParentField());
}

void TCustomLookUpTreeView::DropDown()
{
    if (DroppedDown())
        return;
    // The field settings and the display callback are copied into the tree on every drop-down, so
    // changes made while closed take effect on the next open; the data source is attached only
    // now.
    m_dbTree->KeyField = KeyField();
    m_dbTree->ParentField = ParentField();
    m_dbTree->ListField = ListField();
    m_dbTree->DisplayField = DisplayField();
    m_dbTree->OnSetDisplayItemText = OnSetDisplayItemText;
    m_dbTree->ImageIndexField = ImageIndexField();
    m_dbTree->StateIndexField = StateIndexField();
    m_dbTree->SetDataSource(ListSource());
    if (!KeyIsNull(m_keyValue))
        m_dbTree->SelectByKey(m_keyValue);
    TCustomAutoTreeViewEdit::DropDown();
}

void TCustomLookUpTreeView::AcceptSelection()
{
    TCustomAutoTreeViewEdit::AcceptSelection();
    // Nothing is kept when the tree has no current node; otherwise the fields are looked up again,
    // so the key field belongs to the current dataset.
    if (!m_dbTree->currentItem())
        return;
    resolveListFields();
    // The list dataset followed the tree's selection.
    if (m_keyField)
        m_keyValue = m_keyField->Value();
}

void TCustomLookUpTreeView::CloseUp(bool accept)
{
    TCustomAutoTreeViewEdit::CloseUp(accept);
    // The tree holds data only while it is shown.
    m_dbTree->SetDataSource(nullptr);
}

} // namespace trees
