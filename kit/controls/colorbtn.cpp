/*
 * Converts between stored colour values and QColor, and paints a push button whose face is filled
 * with a stored colour. A value whose high byte is 0x80 is a system colour: its low byte picks a
 * role of the application palette. Any other value holds red in the low byte, then green, then
 * blue. The button draws its own frame, bevels, face and centred text, taking its system colours
 * from that mapping, so its look follows the application palette.
 */
#include "kit/controls/colorbtn.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace kit {

namespace {

// The index is the low byte of the value, so it ranges over 0..255; anything past 24 falls to the
// Window colour.
QColor systemColor(int index)
{
    const QPalette pal = QApplication::palette();
    switch (index) {
    case 0: return pal.color(QPalette::Button);                   // scroll bar
    case 1: return pal.color(QPalette::Dark);                     // desktop
    case 2: return pal.color(QPalette::Active, QPalette::Highlight);      // active caption
    case 3: return pal.color(QPalette::Inactive, QPalette::Mid);  // inactive caption
    case 4: return pal.color(QPalette::Window);                   // menu
    case 5: return pal.color(QPalette::Base);                     // window
    case 6: return pal.color(QPalette::Shadow);                   // window frame
    case 7: return pal.color(QPalette::WindowText);               // menu text
    case 8: return pal.color(QPalette::Text);                     // window text
    case 9: return pal.color(QPalette::Active, QPalette::HighlightedText); // caption text
    case 10: return pal.color(QPalette::Window);                  // active border
    case 11: return pal.color(QPalette::Window);                  // inactive border
    case 12: return pal.color(QPalette::Mid);                     // application work space
    case 13: return pal.color(QPalette::Active, QPalette::Highlight);
    case 14: return pal.color(QPalette::Active, QPalette::HighlightedText);
    case 15: return pal.color(QPalette::Button);                  // button face
    case 16: return pal.color(QPalette::Mid);                     // button shadow
    case 17: return pal.color(QPalette::Disabled, QPalette::Text); // grey text
    case 18: return pal.color(QPalette::ButtonText);
    case 19: return pal.color(QPalette::Inactive, QPalette::WindowText); // inactive caption text
    case 20: return pal.color(QPalette::Light);                   // button highlight
    case 21: return pal.color(QPalette::Shadow);                  // 3D dark shadow
    case 22: return pal.color(QPalette::Midlight);                // 3D light
    case 23: return pal.color(QPalette::ToolTipText);
    case 24: return pal.color(QPalette::ToolTipBase);
    default: return pal.color(QPalette::Window);
    }
}

} // namespace

// The whole high byte must equal 0x80, so clNone (0x1FFFFFFF), clDefault (0x20000000) and a value
// like 0x81000000 are not system colours.
bool IsSystemColor(TColor color) { return (quint32(color) & 0xFF000000u) == 0x80000000u; }

QColor ColorToQColor(TColor color)
{
    // Checked before the byte split, which would otherwise read these two values as ordinary RGB.
    if (color == clNone || color == clDefault)
        return QColor();
    if (IsSystemColor(color))
        return systemColor(int(quint32(color) & 0xFFu));
    const quint32 v = quint32(color);
    // The high byte is ignored here. Example: clRed 0x0000FF gives red 255, green 0, blue 0.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

TColor QColorToColor(const QColor &color)
{
    // toRgb first converts HSV or other specs, and alpha is dropped. Example: (255,128,0) gives
    // 0x000080FF; the high byte is never set, so the result is never a system colour.
    const QColor c = color.toRgb();
    return TColor(quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16));
}

TColorBtn::TColorBtn(QWidget *parent) : QPushButton(parent)
{
    // Only the height is set here; the width stays whatever it was.
    resize(width(), 21);
}

void TColorBtn::SetButtonColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TColorBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool pressed = isDown();
    const bool focused = hasFocus();
    const bool disabled = !isEnabled();
    QRect r = rect();
    // Each layer outlines the current rectangle and then shrinks it by one pixel per side, so the
    // next layer and finally the face nest inside it.
    const auto frameRect = [&p](QRect &rr, const QColor &c) {
        p.setPen(c);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rr.adjusted(0, 0, -1, -1));
        rr.adjust(1, 1, -1, -1);
    };
    const auto bevel = [&p](QRect &rr, const QColor &light, const QColor &dark) {
        p.setPen(light);
        p.drawLine(rr.topLeft(), rr.topRight());
        p.drawLine(rr.topLeft(), rr.bottomLeft());
        p.setPen(dark);
        p.drawLine(rr.bottomLeft(), rr.bottomRight());
        p.drawLine(rr.topRight(), rr.bottomRight());
        rr.adjust(1, 1, -1, -1);
    };
    // Layers go outside in: a frame when default or focused, then either two raised bevels or a
    // pressed shadow frame, then the face in what is left.
    if (isDefault() || focused)
        frameRect(r, ColorToQColor(clWindowFrame));
    if (!pressed) {
        bevel(r, ColorToQColor(clBtnHighlight), ColorToQColor(cl3DDkShadow));
        if (!disabled)
            bevel(r, ColorToQColor(cl3DLight), ColorToQColor(clBtnShadow));
    } else {
        frameRect(r, ColorToQColor(clBtnShadow));
        if (m_frame3D) {
            const QColor face = ColorToQColor(m_color);
            // Dark on the top-left and light on the bottom-right gives the pressed face a sunken
            // edge in its own colour.
            bevel(r, face.darker(150), face.lighter(150));
        }
    }
    QColor face = ColorToQColor(m_color);
    // clNone and clDefault give an invalid colour and so fall back to the button face colour.
    if (!face.isValid())
        face = ColorToQColor(clBtnFace);
    p.fillRect(r, face);

    // A default button centres its text in the whole button less one pixel, not in the shrunk
    // rectangle; pressing shifts the text one pixel down and right.
    QRect textRect = isDefault() ? rect().adjusted(1, 1, -1, -1) : r;
    if (pressed)
        textRect.translate(1, 1);
    p.setFont(font());
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    // The highlight copy drawn one pixel off, with the shadow copy on top, gives disabled text an
    // embossed look.
    if (disabled) {
        p.setPen(ColorToQColor(clBtnHighlight));
        p.drawText(textRect.translated(1, 1), flags, text());
        p.setPen(ColorToQColor(clBtnShadow));
        p.drawText(textRect, flags, text());
    } else {
        p.setPen(ColorToQColor(clBtnText));
        p.drawText(textRect, flags, text());
    }
    // The focus rectangle sits 4 pixels inside the edge and is drawn only on a focused default
    // button.
    if (isDefault() && focused) {
        QStyleOptionFocusRect fr;
        fr.initFrom(this);
        fr.rect = rect().adjusted(4, 4, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, &p, this);
    }
}

void TColorBtn::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is a second press, so quick clicks are not lost.
    mousePressEvent(event);
}

} // namespace kit
