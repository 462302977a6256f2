#include "platform/core/WindowPlacement.h"

#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QCoreApplication>
#include <QWidget>

namespace platform {
namespace {

const QString KeyLeft = QStringLiteral("Left");
const QString KeyTop = QStringLiteral("Top");
const QString KeyWidth = QStringLiteral("Width");
const QString KeyHeight = QStringLiteral("Height");
const QString KeyState = QStringLiteral("State"); // 0 normal, 2 maximized

constexpr int Maximized = 2;
constexpr int Unset = std::numeric_limits<int>::min();

// The frame's margins around the client area; zero until the window manager has framed it.
// Never asked before the window is mapped: the windowing system would remember the margins as
// none, every later move() would then put the client area where the frame belongs, and the
// window would reopen a title bar higher each time.
QMargins frameMargins(const QWidget *w)
{
    if (w->isWindow() && !w->testAttribute(Qt::WA_Mapped))
        return QMargins();
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// Puts the window's frame where it was stored, pulled onto the available screen area.
void placeFrame(QWidget *w, const QPoint &framePos)
{
    const QRect frame(framePos, w->size().grownBy(frameMargins(w)));
    const QRect r = clampToScreens(frame);
    if (r.size() != frame.size())
        w->resize(r.size().shrunkBy(frameMargins(w)).expandedTo(w->minimumSize()));
    w->move(r.topLeft()); // move() takes the frame position
}

class PlacementKeeper : public QObject {
public:
    PlacementKeeper(QWidget *window, const QString &section, PlacementKind kind)
        : QObject(window), m_window(window), m_section(section), m_kind(kind)
    {
        window->installEventFilter(this);
    }

    ~PlacementKeeper() override
    {
        // A window deleted while shown gets no hide event first.
        if (m_window && m_window->isVisible())
            savePlacement(m_window, m_section, m_kind);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window) {
            if (event->type() == QEvent::Show && !m_restored) {
                m_restored = true;
                // Before the window is mapped: move() asks the window manager to put the frame
                // (whatever its size) at the stored position, which is clamped to the screen.
                restorePlacement(m_window, m_section, m_kind);
            } else if ((event->type() == QEvent::Hide || event->type() == QEvent::Close) && m_restored
                       && !m_window->isMinimized()) {
                savePlacement(m_window, m_section, m_kind);
            }
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QString m_section;
    PlacementKind m_kind;
    bool m_restored = false;
};

// Pulls shown windows onto the screen once the window manager has framed them.
class ScreenKeeper : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Resize)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !w->isWindow() || !w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip
            || w->windowType() == Qt::Desktop || (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return false;
        QPointer<QWidget> window(w);
        QTimer::singleShot(0, w, [window] { fit(window, 20); });
        return false;
    }

private:
    static void fit(QPointer<QWidget> w, int tries)
    {
        if (!w || !w->isVisible() || (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
            return;
        if (!w->testAttribute(Qt::WA_Mapped)) {
            // Not framed yet: its frame is not known before.
            if (tries > 0)
                QTimer::singleShot(25, w, [w, tries] { fit(w, tries - 1); });
            return;
        }
        const QRect frame = w->frameGeometry();
        const QRect r = clampToScreens(frame);
        if (r == frame)
            return;
        if (r.size() != frame.size())
            w->resize((w->size() - (frame.size() - r.size())).expandedTo(w->minimumSize()));
        w->move(r.topLeft());
    }
};

} // namespace

void keepWindowsOnScreen()
{
    static ScreenKeeper *keeper = nullptr;
    if (keeper || !qApp)
        return;
    keeper = new ScreenKeeper(qApp);
    qApp->installEventFilter(keeper);
}

QString placementFilePath()
{
    return joinPath(configDir(), QStringLiteral("catalog.ini"));
}

QRect clampToScreens(QRect r)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return r;
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (QScreen *s : screens) {
        const QRect x = s->availableGeometry().intersected(r);
        const qint64 area = qint64(x.width()) * x.height();
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen() : screens.front();
    return clampToArea(r, best->availableGeometry());
}

QRect clampToArea(QRect r, const QRect &area)
{
    r.setWidth(qMin(r.width(), area.width()));
    r.setHeight(qMin(r.height(), area.height()));
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

void restorePosition(QWidget *window, const QString &section, PlacementKind kind)
{
    Q_UNUSED(kind);
    const IniFile ini(placementFilePath());
    const int left = ini.readInteger(section, KeyLeft, Unset);
    const int top = ini.readInteger(section, KeyTop, Unset);
    if (left == Unset || top == Unset)
        return;
    placeFrame(window, QPoint(left, top));
}

void restorePlacement(QWidget *window, const QString &section, PlacementKind kind)
{
    if (!window || section.trimmed().isEmpty())
        return;
    const IniFile ini(placementFilePath());
    const int left = ini.readInteger(section, KeyLeft, Unset);
    const int top = ini.readInteger(section, KeyTop, Unset);
    if (left == Unset || top == Unset)
        return;
    if (kind == PlacementKind::PositionAndSize) {
        const int w = ini.readInteger(section, KeyWidth, 0);
        const int h = ini.readInteger(section, KeyHeight, 0);
        if (w > 0 && h > 0)
            window->resize(QSize(w, h).expandedTo(window->minimumSize()).boundedTo(window->maximumSize()));
    }
    placeFrame(window, QPoint(left, top));
    if (kind == PlacementKind::PositionAndSize && ini.readInteger(section, KeyState, 0) == Maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

bool savePlacement(QWidget *window, const QString &section, PlacementKind kind)
{
    if (!window || section.trimmed().isEmpty())
        return false;
    const bool maximized = window->isMaximized();
    // The frame's position (what move() takes back) and the client area's size (what resize()
    // takes back); for a maximized window those of its normal state.
    const QRect client = maximized ? window->normalGeometry() : window->geometry();
    const QMargins m = frameMargins(window);
    const QPoint framePos = maximized ? client.topLeft() - QPoint(m.left(), m.top()) : window->frameGeometry().topLeft();
    try {
        IniFile ini(placementFilePath());
        ini.writeInteger(section, KeyLeft, framePos.x());
        ini.writeInteger(section, KeyTop, framePos.y());
        if (kind == PlacementKind::PositionAndSize) {
            ini.writeInteger(section, KeyWidth, client.width());
            ini.writeInteger(section, KeyHeight, client.height());
            ini.writeInteger(section, KeyState, maximized ? Maximized : 0);
        }
    } catch (const IniError &) {
        return false; // a window position is not worth an error box
    }
    return true;
}

void fixedWindowFrame(QWidget *window)
{
    const bool shown = window->isVisible();
    Qt::WindowFlags f = window->windowFlags() & ~(Qt::WindowMaximizeButtonHint | Qt::WindowFullscreenButtonHint);
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    window->setWindowFlags(f);
    if (shown)
        window->show();
}

void attachPlacement(QWidget *window, const QString &section, PlacementKind kind)
{
    if (!window)
        return;
    new PlacementKeeper(window, section, kind);
    preparePlacement(window, section);
}

void preparePlacement(QWidget *window, const QString &section)
{
    // A window with a stored place is moved now, before its native window exists: a position
    // given then is the frame's, and the window manager keeps it so (NorthWest gravity) however
    // large the frame turns out. Moved only after the native window is made, the position would
    // be the client area's, and the window would reopen a title bar higher each time. The
    // stored place is clamped and the size set when the window is shown.
    if (window && !window->testAttribute(Qt::WA_WState_Created) && !section.trimmed().isEmpty()) {
        const IniFile ini(placementFilePath());
        const int left = ini.readInteger(section, KeyLeft, Unset);
        const int top = ini.readInteger(section, KeyTop, Unset);
        if (left != Unset && top != Unset) {
            // A window sized by its contents is sized now: sized at the show, after its native
            // window is made, the size change would make the position the client area's again.
            if (!window->testAttribute(Qt::WA_Resized))
                window->adjustSize();
            window->move(left, top);
        }
    }
}

} // namespace platform
