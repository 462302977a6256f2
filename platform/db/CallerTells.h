#pragma once
// Whether a caller on the stack shows database errors itself. A handler that catches and tells
// them (kit's Guarded) opens a scope around its work; what runs outside one — a window's own
// event such as losing the focus, or any event of a modal question's own loop — has nobody to
// hand an error to, so what hangs on a dataset there tells it itself instead of throwing it out
// of the event.
#include <QThread>

namespace platform::db {

class TCallerTells {
public:
    TCallerTells() : m_outer(level()) { level() = QThread::currentThread()->loopLevel(); }
    ~TCallerTells() { level() = m_outer; }
    TCallerTells(const TCallerTells &) = delete;
    TCallerTells &operator=(const TCallerTells &) = delete;

    // A scope is open in the event loop that runs now (a nested loop started inside the scope
    // runs events that no longer return to it).
    static bool Active() { return level() == QThread::currentThread()->loopLevel(); }

private:
    static int &level()
    {
        thread_local int l = -1;
        return l;
    }
    int m_outer;
};

} // namespace platform::db
