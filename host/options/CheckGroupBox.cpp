/*
 * Implements the check-box group box. The caption check box sits at (BoxLeft, 0) over the frame
 * line, the frame is drawn from half the caption's height downward, and a contents widget fills
 * the rest. Size hints combine the caption's width with the contents' layout hints. An event
 * filter on the contents, together with font and style changes, keeps the geometry current. A
 * click or SetChecked runs CheckBoxClick, which enables or disables the contents and emits the
 * signals.
 */
#include "host/options/CheckGroupBox.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace host {

namespace {
constexpr int BoxLeft = 6;  // where the caption box sits on the frame line
constexpr int Margin = 6;   // between the frame and the contents
} // namespace

TCheckCustomGroupBox::TCheckCustomGroupBox(QWidget *parent) : QGroupBox(parent)
{
    // The caption box covers the title: the group box itself shows none.
    QGroupBox::setTitle(QString());
    m_box = new TXCheckBox(this);
    m_box->setObjectName(QStringLiteral("CaptionBox"));
    m_box->setAutoFillBackground(true); // hides the frame line behind it
    // Starts checked, matching m_checked's initial true.
    m_box->setChecked(true);
    m_contents = new QWidget(this);
    m_contents->setObjectName(QStringLiteral("Contents"));
    m_contents->installEventFilter(this);
    connect(m_box, &QCheckBox::clicked, this, [this] { CheckBoxClick(); });
    AdjustBoxWidth();
    placeContents();
}

TCheckCustomGroupBox::~TCheckCustomGroupBox() = default;

QString TCheckCustomGroupBox::Caption() const
{
    return m_box->text();
}

int TCheckCustomGroupBox::captionWidth(const QString &text) const
{
    const QStyle *s = m_box->style();
    const int indicator = s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_box);
    const int spacing = s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, m_box);
    // The caption needs room for the indicator, the gap after it and the text, plus 4 pixels to
    // spare.
    return indicator + spacing + m_box->fontMetrics().horizontalAdvance(text) + 4;
}

bool TCheckCustomGroupBox::SetCaption(const QString &caption)
{
    // With a maximum width of 100, the caption's width plus 6 on each side must fit in 100, so a
    // caption measuring 90 is refused.
    if (BoxLeft + captionWidth(caption) + Margin > maximumWidth())
        return false;
    m_box->setText(caption);
    AdjustBoxWidth();
    updateGeometry();
    return true;
}

void TCheckCustomGroupBox::AdjustBoxWidth()
{
    const int height = m_box->sizeHint().height();
    m_box->setGeometry(BoxLeft, 0, captionWidth(m_box->text()), height);
    m_box->update();
}

kit::TAlignment TCheckCustomGroupBox::BoxAlignment() const
{
    return m_box->layoutDirection() == Qt::RightToLeft ? kit::taRightJustify : kit::taLeftJustify;
}

void TCheckCustomGroupBox::SetBoxAlignment(kit::TAlignment alignment)
{
    // Right justification puts the text before the check mark.
    m_box->setLayoutDirection(alignment == kit::taRightJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TCheckCustomGroupBox::SetChecked(bool checked)
{
    m_box->setChecked(checked);
    // CheckBoxClick runs even when the state did not change, so both signals fire on every call.
    CheckBoxClick();
}

void TCheckCustomGroupBox::CheckBoxClick()
{
    // clicked is emitted before m_checked is updated, so a slot on it that reads Checked() still
    // sees the previous value; OnCheckBoxClick comes only after the contents have followed.
    emit clicked(m_box->isChecked());
    m_checked = m_box->isChecked();
    m_contents->setEnabled(m_checked);
    emit OnCheckBoxClick(this);
}

void TCheckCustomGroupBox::placeContents()
{
    const int top = m_box->height() + 2;
    // With a caption 20 high in a 200 by 100 box, the contents go to (6, 22) at 188 by 72; qMax
    // keeps both sizes from going negative in a very small box.
    m_contents->setGeometry(Margin, top, qMax(0, width() - 2 * Margin), qMax(0, height() - top - Margin));
}

QSize TCheckCustomGroupBox::minimumSizeHint() const
{
    // Without a layout, the contents' hint counts as zero.
    const QSize inner = m_contents->layout() ? m_contents->minimumSizeHint() : QSize(0, 0);
    const int w = qMax(BoxLeft + captionWidth(m_box->text()) + Margin, inner.width() + 2 * Margin);
    // The height is the caption, a 2-pixel gap, the contents and the bottom margin, the same stack
    // placeContents lays out.
    return {w, m_box->sizeHint().height() + 2 + qMax(0, inner.height()) + Margin};
}

QSize TCheckCustomGroupBox::sizeHint() const
{
    const QSize inner = m_contents->layout() ? m_contents->sizeHint() : QSize(0, 0);
    const QSize least = minimumSizeHint();
    return {qMax(least.width(), inner.width() + 2 * Margin),
            qMax(least.height(), m_box->sizeHint().height() + 2 + inner.height() + Margin)};
}

bool TCheckCustomGroupBox::eventFilter(QObject *watched, QEvent *event)
{
    // The contents' layout asks for another size: so does the box.
    if (watched == m_contents && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QGroupBox::eventFilter(watched, event);
}

void TCheckCustomGroupBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    // Starting the frame at half the caption's height runs its top line through the caption, whose
    // filled background hides it.
    frame.rect = rect().adjusted(0, m_box->height() / 2, 0, 0);
    frame.lineWidth = 1;
    frame.midLineWidth = 0;
    style()->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &p, this);
}

void TCheckCustomGroupBox::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    placeContents();
}

void TCheckCustomGroupBox::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    // A new font or style changes the caption's metrics, so its width, the contents' place and the
    // size hints are all recomputed.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        AdjustBoxWidth();
        placeContents();
        updateGeometry();
    }
}

} // namespace host
