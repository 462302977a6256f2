#pragma once
// The plug-in's life cycle every catalogue shares: its data module made on the first request
// (and again after a failed opening), its main window made once and brought to the front, its
// reference lists, and the teardown that frees the windows before the data they show.
#include "kit/catalogue/CatalogueData.h"
#include "kit/editors/PostEdits.h"

#include <QWidget>

#include <functional>

class QProgressBar;

namespace kit {

// One catalogue's parts, bound to its globals; the catalogue fills in what is its own.
template <class DataModule, class MainWindow> struct TCatalogueLife {
    TCatalogueLife(DataModule *&data, MainWindow *&main, bool &mainMade, int mainMode, int referenceMode)
        : Data(data), Main(main), MainMade(mainMade), MainMode(mainMode), ReferenceMode(referenceMode)
    {
    }
    DataModule *&Data;
    MainWindow *&Main;
    bool &MainMade;
    int MainMode;
    int ReferenceMode;
    std::function<MainWindow *()> MakeMain = [] { return new MainWindow(); };
    // Run for every request but the main window's: the data module alone and the reference
    // lists work on the open list.
    std::function<void()> WithoutMain;
    std::function<void()> ShowReferences;
    std::function<void()> FreeReferences;
    // The catalogue's own teardown, after its windows and before its data module.
    std::function<void()> Teardown;
    // The list's statement as the main window first opens it, set and started while the data
    // module is made for that window.
    std::function<void(DataModule &)> FirstListStatement;
};

// Shown, raised and activated.
void BringToFront(QWidget *window);
// f run with a failure shown through the UI service (a database error with its own text).
void ReportingErrors(const std::function<void()> &f);
// A window made on its first showing (made says so), then the same one brought to the front.
template <class W, class Make> void ShowMadeOnce(W *&window, bool &made, Make make)
{
    if (!made) {
        window = make();
        made = true;
    }
    BringToFront(window);
}

// A window made once is closed and deleted; its pointer and flag are reset.
template <class W> void FreeMadeOnce(W *&window, bool &made)
{
    if (made && window)
        CloseAndDelete(window);
    window = nullptr;
    made = false;
}

// A main window going: the data module (when there is one) no longer points at it, so that
// nothing reaches the window while its parts are freed.
template <class D, class W> void ForgetMainWindow(D *data, const W *window)
{
    if (data && data->MainWindow == window)
        data->MainWindow = nullptr;
}

// A launch request: mode is the catalogue's main-window or reference-list mode.
template <class D, class M> void RunCatalogue(const TCatalogueLife<D, M> &c, int mode, QProgressBar *progress)
{
    DropUnopened(c.Data);
    if (!c.Data) {
        PendingListStatement<D>() = mode == c.MainMode && !c.MainMade ? c.FirstListStatement : nullptr;
        c.Data = new D(progress);
        PendingListStatement<D>() = nullptr;
    }
    if (!c.Data->Opened())
        return; // the opening error has been shown; no window works without the data
    ReportingErrors([&] {
        if (mode == c.MainMode) {
            ShowMadeOnce(c.Main, c.MainMade, c.MakeMain);
            return;
        }
        if (c.WithoutMain)
            c.WithoutMain();
        if (mode == c.ReferenceMode)
            c.ShowReferences();
    });
}

// The plug-in's unload: main window, reference lists, the catalogue's own teardown, then the
// data module.
template <class D, class M> void DestroyCatalogue(const TCatalogueLife<D, M> &c)
{
    FreeMadeOnce(c.Main, c.MainMade);
    if (c.FreeReferences)
        c.FreeReferences();
    if (c.Teardown)
        c.Teardown();
    delete c.Data;
    c.Data = nullptr;
}

} // namespace kit
