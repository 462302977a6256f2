#pragma once
// Where the start-up checks show their progress: the splash window at start-up, nothing in tests.
#include <QString>

#include <functional>

namespace host {

// Every member may be empty.
struct SplashSink {
    std::function<void(int frame)> setProgress;             // progress picture, frame 0..20
    std::function<void(const QString &text)> setTableText;  // the table being examined
    std::function<void(const QString &text)> setStatusText; // what start-up is doing
    std::function<void()> repaint;                          // paint the splash now
};

// Installs the sink (copied); an empty sink switches the output off.
void SetSplashSink(const SplashSink &sink);
const SplashSink &splashSink();

// Lets pending window messages be processed (no-op without an application object).
void ProcessMessages();

} // namespace host
