#include "WindowPlacement.h"

#include "IniFile.h"
#include "Paths.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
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

// A rectangle pulled onto the screen that it overlaps most (or the primary one), shrunk to fit.
QRect onScreen(QRect r)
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
    const QRect area = best->availableGeometry();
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

} // namespace

QString placementFilePath()
{
    return joinPath(configDir(), QStringLiteral("catalog.ini"));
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
    QSize size = window->geometry().size();
    if (kind == PlacementKind::PositionAndSize) {
        const int w = ini.readInteger(section, KeyWidth, 0);
        const int h = ini.readInteger(section, KeyHeight, 0);
        if (w > 0 && h > 0)
            size = QSize(w, h).expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
    }
    const QRect r = onScreen(QRect(QPoint(left, top), size));
    if (kind == PlacementKind::PositionAndSize)
        window->setGeometry(r);
    else
        window->move(r.topLeft()); // keeps a size the window chooses itself
    if (kind == PlacementKind::PositionAndSize && ini.readInteger(section, KeyState, 0) == Maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

bool savePlacement(QWidget *window, const QString &section, PlacementKind kind)
{
    if (!window || section.trimmed().isEmpty())
        return false;
    const bool maximized = window->isMaximized();
    // The normal geometry, so that a maximized window comes back to its own size afterwards.
    // Client-area geometry throughout: it is what setGeometry() takes back.
    // Position only: the frame position that move() takes back.
    QRect normal = maximized ? window->normalGeometry() : window->geometry();
    if (kind == PlacementKind::PositionOnly)
        normal.moveTopLeft(window->pos());
    try {
        IniFile ini(placementFilePath());
        ini.writeInteger(section, KeyLeft, normal.x());
        ini.writeInteger(section, KeyTop, normal.y());
        if (kind == PlacementKind::PositionAndSize) {
            ini.writeInteger(section, KeyWidth, normal.width());
            ini.writeInteger(section, KeyHeight, normal.height());
            ini.writeInteger(section, KeyState, maximized ? Maximized : 0);
        }
    } catch (const IniError &) {
        return false; // a window position is not worth an error box
    }
    return true;
}

void attachPlacement(QWidget *window, const QString &section, PlacementKind kind)
{
    if (window)
        new PlacementKeeper(window, section, kind);
}

} // namespace platform
