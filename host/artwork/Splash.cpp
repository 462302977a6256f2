/*
 * Builds the ring-shaped start-up window from labels laid over the splash ring pixmap: a progress
 * ring in the hole, four catalogue icons in a row above it and status lines near the bottom. A
 * hidden Ok button, revealed by showAbout, lets the same window serve as a modal About box. The
 * window is masked to splashRegion so only the ring appears on screen. The setters paint their
 * label at once with repaint, because start-up work runs without returning to the event loop. main
 * sets the global SplashForm pointer, and the sink's lambdas reach the window through it.
 */
#include "host/artwork/Splash.h"

#include "host/artwork/Artwork.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QThread>

namespace host {

TSplashForm *SplashForm = nullptr;

namespace {

// A status line whose text, when wider than the line, is shown shortened in the middle rather
// than cut at both ends.
class TFittedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        // The text is elided to the content width, keeping its start and end, and is still placed
        // by the label's own alignment.
        p.drawText(contentsRect(), int(alignment()), fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width()));
    }
};

QLabel *label(QWidget *parent, const char *name, const QRect &geometry, Qt::Alignment align, const QString &text)
{
    auto *l = new TFittedLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    // Vertical centring is always added to whatever horizontal alignment the caller passes.
    l->setAlignment(align | Qt::AlignVCenter);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    l->setPalette(pal);
    // A transparent background lets the ring pixmap show through around the text.
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

} // namespace

QRegion splashRegion()
{
    const int s = artwork::kSplashSize;
    // The outer circle minus the 68-pixel hole; used as the window mask, it gives the window its
    // ring shape.
    return QRegion(0, 0, s, s, QRegion::Ellipse).subtracted(QRegion(157, 157, 68, 68, QRegion::Ellipse));
}

TSplashForm::TSplashForm(QWidget *parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(artwork::kSplashSize, artwork::kSplashSize);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, artwork::kSplashSize, artwork::kSplashSize);
    Image1->setPixmap(artwork::splashRing());

    Progress = new QLabel(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setGeometry(135, 134, 111, 111);
    Progress->setAttribute(Qt::WA_TranslucentBackground);
    setProgressFrame(0);

    for (int n = 1; n <= 4; ++n) {
        QLabel *icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("lib%1").arg(n));
        // Since x = 104 + 44 (n - 1), the icons sit at x 104, 148, 192 and 236, all at y 80.
        icon->setGeometry(104 + 44 * (n - 1), 80, 32, 32);
        icon->setAttribute(Qt::WA_TranslucentBackground);
        lib[n - 1] = icon;
        // Each icon starts at frame 0, the idle state.
        setIconFrame(n, 0);
    }

    // The status lines as wide as the ring is at their height.
    lblInit = label(this, "lblInit", QRect(72, 320, 232, 16), Qt::AlignHCenter, QStringLiteral("Status String"));
    Label2 = label(this, "Label2", QRect(232, 260, 90, 16), Qt::AlignLeft, QString());
    lblTable = label(this, "lblTable", QRect(98, 336, 180, 16), Qt::AlignHCenter, QStringLiteral(" "));
    Label2->setText(QStringLiteral("Ver. 1.4.5"));

    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(150, 316, 75, 25); // on the status lines, which the About box leaves empty
    Button1->hide();
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    setMask(splashRegion());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSplashForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The mask is set again after each resize so that it keeps matching the window.
    setMask(splashRegion());
}

void TSplashForm::setProgressFrame(int frame)
{
    m_progressFrame = qBound(0, frame, artwork::kProgressFrames - 1);
    Progress->setPixmap(artwork::progressFrame(m_progressFrame));
    // repaint draws at once, even while start-up work keeps the event loop from running; a hidden
    // label is skipped.
    if (Progress->isVisible())
        Progress->repaint();
}

void TSplashForm::setProgressVisible(bool visible)
{
    Progress->setVisible(visible);
}

int TSplashForm::iconFrame(int n) const
{
    // Returns -1 for any number outside 1..4.
    return n >= 1 && n <= 4 ? m_iconFrames[n - 1] : -1;
}

void TSplashForm::setIconFrame(int n, int frame)
{
    // n is not checked here; its callers keep it within 1..4.
    m_iconFrames[n - 1] = frame;
    lib[n - 1]->setPixmap(artwork::catalogueIcon(n, 32, frame));
}

void TSplashForm::AnimateModuleIcon(int n)
{
    if (n < 1 || n > 4)
        return;
    for (int frame = 0; frame < artwork::kIconFrames; ++frame) {
        setIconFrame(n, frame);
        // Seven frames at about 30 ms each block the caller for roughly 210 ms.
        QThread::msleep(30);
        if (lib[n - 1]->isVisible())
            lib[n - 1]->repaint();
    }
}

void TSplashForm::showAbout()
{
    Button1->show();
    setProgressFrame(0);
    lblInit->clear();
    lblTable->clear();
    // Blocks until Ok accepts the dialog, then hides the button again for the window's use at
    // start-up.
    exec();
    Button1->hide();
}

SplashSink SplashWindowSink()
{
    SplashSink sink;
    // Each lambda reads SplashForm when it is called, not when it is made, so a sink used while no
    // window exists does nothing.
    sink.setProgress = [](int frame) {
        if (SplashForm)
            SplashForm->setProgressFrame(frame);
    };
    sink.setTableText = [](const QString &text) {
        if (SplashForm) {
            SplashForm->lblTable->setText(text);
            SplashForm->lblTable->repaint();
        }
    };
    sink.setStatusText = [](const QString &text) {
        if (SplashForm) {
            SplashForm->lblInit->setText(text);
            SplashForm->lblInit->repaint();
        }
    };
    return sink;
}

} // namespace host
