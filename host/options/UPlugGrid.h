#pragma once
// The grid of utility plug-ins on the settings dialog's plug-in page.
#include "platform/core/UtilityPlugins.h"

#include <QTableWidget>

#include <functional>

namespace kit {
class TLanguage;
}

namespace host {

class TfrmPlugSetup;

// The utility plug-in page of the settings dialog: one row per listed plug-in (file name and
// description) and a button in the third column of those that have options.
class TPlugGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TPlugGrid(QWidget *parent = nullptr);

    // Fills the grid from the program's list; the header texts come from the language.
    void mPluginsClick(const platform::plugin::PlugList &plugs, const kit::TLanguage *language);
    // Whether the cell (1-based data rows, as below the header) shows a button.
    bool PlugGridBeforeCellSelect(int column, int row) const;
    // The button of a data row: the plug-in's options dialog, or "NoPlugSetup" when its library
    // does not load or has no Setup.
    void PlugGridDoCellEdit(int row);

    // Shows the options dialog modally; tests replace it.
    std::function<void(TfrmPlugSetup &)> showDialog;

private:
    platform::plugin::PlugList m_plugs;
    const kit::TLanguage *m_language = nullptr;
};

} // namespace host
