/*
 * Works out where a form's title-bar text would sit and keeps a form's caption settings in step
 * with its window title. CaptionButtonCount and CaptionGeometry are pure functions of border
 * style, icons and metrics. TMX_FormCaption filters its form's events to follow activation and so
 * the current text colour. When enabled, it writes its caption to the window title. The form is
 * held through QPointer, so calls that need the form do nothing once it is gone.
 */
#include "kit/controls/mx_formcaption.h"

#include <QEvent>
#include <QWidget>

namespace kit {

int CaptionButtonCount(TFormBorderStyle style, const TBorderIcons &icons, bool designTime)
{
    // At design time the count is three whatever the style and icons.
    if (designTime)
        return 3;
    switch (style) {
    case bsDialog:
        if (!icons.SystemMenu)
            return 0;
        return icons.Help ? 2 : 1;
    case bsSizeable:
    case bsSingle:
        if (!icons.SystemMenu)
            return 0;
        if (icons.Help)
            return icons.Minimize && icons.Maximize ? 3 : 2;
        return icons.Minimize || icons.Maximize ? 3 : 1;
    default:
        return icons.SystemMenu ? 1 : 0;
    }
}

TCaptionGeometry CaptionGeometry(TFormBorderStyle style, const TBorderIcons &icons, bool designTime,
                                 const TCaptionMetrics &m, int windowWidth, int textHeight, int hShift, int vShift)
{
    TCaptionGeometry g;
    if (style == bsNone)
        return g;
    g.Painted = true;
    const bool tool = !designTime && (style == bsToolWindow || style == bsSizeToolWin);
    const bool sizeable = style == bsSizeable || style == bsSizeToolWin;
    // Design time takes the sizing frame horizontally, but the vertical frame still follows the
    // style.
    const int frameX = sizeable || designTime ? m.SizeFrameX : m.DlgFrameX;
    const int frameY = sizeable ? m.SizeFrameY : m.DlgFrameY;
    const bool menuButton = designTime || style == bsSizeable || (style == bsSingle && icons.SystemMenu);
    const int buttonWidth = tool ? m.SmallCaptionButtonWidth : m.CaptionButtonWidth;
    const int captionHeight = tool ? m.SmallCaptionHeight : m.CaptionHeight;
    g.Buttons = CaptionButtonCount(style, icons, designTime);

    // Example with default metrics, bsSizeable, default icons, width 200, text height 14, no
    // shifts: left = 4+18+1+1 = 24, 3 buttons give right = 200-(4+54+1) = 141, top =
    // 4+1-1+(18-14)/2 = 6, bottom = 20.
    const int left = frameX + (menuButton ? m.CaptionButtonWidth : 0) + m.BorderWidth + hShift + 1;
    const int right = windowWidth - (frameX + buttonWidth * g.Buttons + m.BorderWidth);
    const int top = frameY + m.BorderWidth + vShift - 1 + (captionHeight - textHeight) / 2;
    const int bottom = top + textHeight;
    // Corner-point QRects include both corners, so 1 is taken off right and bottom; the example
    // gives (24,6)-(140,19).
    g.Text = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    // The clip keeps shifted text inside the caption band; with vShift 4 above, the text spans
    // rows 10..23 but the clip stops at row 21.
    g.Clip = QRect(QPoint(left, std::max(top, frameY)), QPoint(right - 1, std::min(bottom, captionHeight + frameY) - 1));
    return g;
}

TMX_FormCaption::TMX_FormCaption(QWidget *owner) : QObject(owner), m_form(owner)
{
    if (m_form) {
        m_font = m_form->font();
        m_caption = m_form->windowTitle();
        m_form->installEventFilter(this);
        m_form->setWindowTitle(m_caption);
    }
    // The colour starts as if the form were active and Colored, until the first activation event
    // arrives.
    m_textColor = m_fontColor;
}

TMX_FormCaption::~TMX_FormCaption()
{
    if (m_form) {
        m_form->removeEventFilter(this);
        // The filter is removed and the stored caption is written back to the title even while
        // disabled.
        m_form->setWindowTitle(m_caption);
    }
}

void TMX_FormCaption::SetAlignment(TAlignment a)
{
    if (a == m_alignment)
        return;
    m_alignment = a;
    RefreshCaption();
}

void TMX_FormCaption::SetFont(const QFont &font)
{
    m_font = font;
    // The colour is refreshed only while the form is active, since the inactive colour does not
    // depend on the font colour.
    if (m_form && m_form->isActiveWindow())
        activationChanged(true);
    RefreshCaption();
}

void TMX_FormCaption::SetFontColor(TColor color)
{
    m_fontColor = color;
    if (m_form && m_form->isActiveWindow())
        activationChanged(true);
    RefreshCaption();
}

void TMX_FormCaption::SetCaption(const QString &caption)
{
    m_caption = caption;
    RefreshCaption();
}

void TMX_FormCaption::SetColored(bool on)
{
    if (on == m_colored)
        return;
    m_colored = on;
    if (m_form && m_form->isActiveWindow())
        activationChanged(true);
}

void TMX_FormCaption::SetVShift(int v)
{
    if (v == m_vShift)
        return;
    m_vShift = v;
    RefreshCaption();
}

void TMX_FormCaption::SetHShift(int v)
{
    if (v == m_hShift)
        return;
    m_hShift = v;
    RefreshCaption();
}

void TMX_FormCaption::RefreshCaption()
{
    // While disabled the caption is only stored; turning Enabled back on does not write it, so the
    // next RefreshCaption or setter does.
    if (m_form && m_enabled)
        m_form->setWindowTitle(m_caption);
}

void TMX_FormCaption::activationChanged(bool active)
{
    if (active)
        m_textColor = m_colored ? m_fontColor : clCaptionText;
    else
        m_textColor = clInactiveCaptionText;
}

bool TMX_FormCaption::eventFilter(QObject *watched, QEvent *event)
{
    // A disabled component ignores activation, so CurrentTextColor keeps its last value.
    if (watched == m_form && m_enabled) {
        if (event->type() == QEvent::ActivationChange)
            activationChanged(m_form->isActiveWindow());
    }
    // Events are never consumed, so the form still handles all of them.
    return QObject::eventFilter(watched, event);
}

} // namespace kit
