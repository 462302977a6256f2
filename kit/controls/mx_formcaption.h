#pragma once
// The caption painter of a form. Qt cannot draw into a window's title bar, so the component keeps
// the caption, font, colour and alignment, gives the window its title from them, and keeps the
// title bar's text geometry as a pure function for windowing systems that let us draw there.
#include "kit/controls/Alignment.h"
#include "kit/controls/colorbtn.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace kit {

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

struct TBorderIcons {
    bool SystemMenu = true;
    bool Minimize = true;
    bool Maximize = true;
    bool Help = false;
};

// Title-bar metrics of the window system, in pixels.
struct TCaptionMetrics {
    int SizeFrameX = 4, SizeFrameY = 4;  // sizing frame
    int DlgFrameX = 3, DlgFrameY = 3;    // dialog frame
    int BorderWidth = 1;
    int CaptionButtonWidth = 18, CaptionHeight = 18;
    int SmallCaptionButtonWidth = 12, SmallCaptionHeight = 15;
};

struct TCaptionGeometry {
    bool Painted = false; // only forms with a border
    int Buttons = 0;      // caption buttons at the right end
    QRect Text;           // where the text goes (left, top, right, bottom as a rectangle)
    QRect Clip;           // what may be painted
};

int CaptionButtonCount(TFormBorderStyle style, const TBorderIcons &icons, bool designTime);
TCaptionGeometry CaptionGeometry(TFormBorderStyle style, const TBorderIcons &icons, bool designTime,
                                 const TCaptionMetrics &metrics, int windowWidth, int textHeight, int hShift,
                                 int vShift);

class TMX_FormCaption : public QObject {
    Q_OBJECT
    // A language file reaches the painted caption as Form.FormCaption1.Caption.
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    // owner: the form; Caption starts as its title.
    explicit TMX_FormCaption(QWidget *owner);
    ~TMX_FormCaption() override;

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }
    QFont Font() const { return m_font; }
    void SetFont(const QFont &font);
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor color);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    bool Colored() const { return m_colored; }
    void SetColored(bool on);
    int VShift() const { return m_vShift; }
    void SetVShift(int v);
    int HShift() const { return m_hShift; }
    void SetHShift(int v);
    // Character set of the font (kept for language files; Qt chooses glyphs by text).
    int Charset = 0;

    // The colour the text has now: the font colour (or the caption-text colour when not
    // Colored) while the form is active, the inactive caption-text colour otherwise.
    TColor CurrentTextColor() const { return m_textColor; }
    void RefreshCaption();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activationChanged(bool active);
    QPointer<QWidget> m_form;
    TAlignment m_alignment = taLeftJustify;
    bool m_enabled = true;
    QFont m_font;
    TColor m_fontColor = clWhite;
    QString m_caption;
    bool m_colored = true;
    int m_vShift = 0, m_hShift = 0;
    TColor m_textColor = clWhite;
};

} // namespace kit
