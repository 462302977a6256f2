#pragma once
// Colour values as the settings and forms store them (0x00BBGGRR, or a system colour with the
// high bit set) and the colour button that shows one.
#include <QColor>
#include <QPushButton>

namespace kit {

using TColor = qint32;

// System colours: 0x80000000 | the system colour index.
inline constexpr TColor clScrollBar = TColor(0x80000000);
inline constexpr TColor clBackground = TColor(0x80000001);
inline constexpr TColor clActiveCaption = TColor(0x80000002);
inline constexpr TColor clInactiveCaption = TColor(0x80000003);
inline constexpr TColor clMenu = TColor(0x80000004);
inline constexpr TColor clWindow = TColor(0x80000005);
inline constexpr TColor clWindowFrame = TColor(0x80000006);
inline constexpr TColor clMenuText = TColor(0x80000007);
inline constexpr TColor clWindowText = TColor(0x80000008);
inline constexpr TColor clCaptionText = TColor(0x80000009);
inline constexpr TColor clActiveBorder = TColor(0x8000000A);
inline constexpr TColor clInactiveBorder = TColor(0x8000000B);
inline constexpr TColor clAppWorkSpace = TColor(0x8000000C);
inline constexpr TColor clHighlight = TColor(0x8000000D);
inline constexpr TColor clHighlightText = TColor(0x8000000E);
inline constexpr TColor clBtnFace = TColor(0x8000000F);
inline constexpr TColor clBtnShadow = TColor(0x80000010);
inline constexpr TColor clGrayText = TColor(0x80000011);
inline constexpr TColor clBtnText = TColor(0x80000012);
inline constexpr TColor clInactiveCaptionText = TColor(0x80000013);
inline constexpr TColor clBtnHighlight = TColor(0x80000014);
inline constexpr TColor cl3DDkShadow = TColor(0x80000015);
inline constexpr TColor cl3DLight = TColor(0x80000016);
inline constexpr TColor clInfoText = TColor(0x80000017);
inline constexpr TColor clInfoBk = TColor(0x80000018);
inline constexpr TColor clNone = TColor(0x1FFFFFFF);
inline constexpr TColor clDefault = TColor(0x20000000);
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;

// A stored colour value to a colour on screen; system colours come from the application palette.
// clNone and clDefault give an invalid QColor.
QColor ColorToQColor(TColor color);
// A screen colour to the stored form (always an explicit 0x00BBGGRR value).
TColor QColorToColor(const QColor &color);
// True for 0x80000000 | index values.
bool IsSystemColor(TColor color);

// A push button whose face shows ButtonColor.
class TColorBtn : public QPushButton {
    Q_OBJECT
public:
    explicit TColorBtn(QWidget *parent = nullptr);

    TColor ButtonColor() const { return m_color; }
    void SetButtonColor(TColor color); // stores and repaints when it differs
    bool Frame3D() const { return m_frame3D; }
    void SetFrame3D(bool on) { m_frame3D = on; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TColor m_color = clBtnFace;
    bool m_frame3D = false;
};

} // namespace kit
