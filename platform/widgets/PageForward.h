#pragma once
// Bringing forward the pages a widget is on.

class QWidget;

namespace platform::widgets {

// Every page (tab or stack) on the way to a widget brought forward, as clicking their tabs does.
void BringPageForward(QWidget *widget);

} // namespace platform::widgets
