/*
 * Shows one row per utility plug-in and, for the plug-ins that have a setup, a "..." button that
 * opens that plug-in's options dialog. mPluginsClick keeps a copy of the list and the language,
 * and each button later looks up its plug-in in that copy by a 1-based row. PlugGridDoCellEdit
 * finds the plug-in's options file and either says "NoPlugSetup" or loads the file into a
 * TfrmPlugSetup and hands it to showDialog.
 */
#include "host/options/UPlugGrid.h"

#include "host/options/UPlugSetup.h"
#include "kit/controls/Language.h"
#include "platform/core/UiService.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>

namespace host {

using namespace platform::plugin;

TPlugGrid::TPlugGrid(QWidget *parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("PlugGrid"));
    setColumnCount(3);
    setColumnWidth(0, 129);
    setColumnWidth(1, 286);
    setColumnWidth(2, 62);
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // By default the dialog runs modally; showDialog can be reassigned, and a null one skips the
    // showing.
    showDialog = [](TfrmPlugSetup &form) { form.exec(); };
}

void TPlugGrid::mPluginsClick(const PlugList &plugs, const kit::TLanguage *language)
{
    m_plugs = plugs;
    m_language = language;
    auto text = [language](const char *id) {
        // With no language, the message id itself becomes the header text.
        return language ? language->GetMessageText(QLatin1String(id)) : QLatin1String(id);
    };
    clearContents();
    setHorizontalHeaderLabels({text("sPlugGrid1"), text("sPlugGrid2"), text("sPlugGrid3")});
    // An empty list still shows one empty row under the headers.
    setRowCount(qMax(1, plugs.count()));
    for (int i = 0; i < plugs.count(); ++i) {
        setItem(i, 0, new QTableWidgetItem(QFileInfo(plugPath(plugs.at(i))).fileName()));
        setItem(i, 1, new QTableWidgetItem(plugDescription(plugs.at(i))));
        if (!plugs.at(i).HasSetup)
            continue;
        auto *button = new QPushButton(QStringLiteral("..."));
        // Rows are 1-based to match PlugGridDoCellEdit: the first plug-in (i = 0) gets row 1,
        // looked up as m_plugs.at(0).
        const int row = i + 1;
        connect(button, &QPushButton::clicked, this, [this, row] {
            // An exception from the edit is shown as an error box here, so it does not leave the
            // click handler.
            try {
                PlugGridDoCellEdit(row);
            } catch (const std::exception &e) {
                platform::ui().error(this, QString::fromUtf8(e.what()));
            }
        });
        setCellWidget(i, 2, button);
    }
}

bool TPlugGrid::PlugGridBeforeCellSelect(int column, int row) const
{
    // For example, with two plug-ins, column 2 and row 2 give true only if m_plugs.at(1).HasSetup
    // is true.
    return m_plugs.count() > 0 && column == 2 && row >= 1 && row <= m_plugs.count() && m_plugs.at(row - 1).HasSetup;
}

void TPlugGrid::PlugGridDoCellEdit(int row)
{
    if (row < 1 || row > m_plugs.count())
        return;
    QString error;
    const QString options = utilityPluginOptionsFile(plugPath(m_plugs.at(row - 1)), &error);
    // An empty path means the plug-in gave no options file; the error text is not shown.
    if (options.isEmpty()) {
        platform::ui().info(this, m_language ? m_language->GetMessageText(QStringLiteral("NoPlugSetup"))
                                             : QStringLiteral("NoPlugSetup"));
        return;
    }
    TfrmPlugSetup form(this);
    form.LoadPluginOptions(options);
    if (showDialog)
        showDialog(form);
}

} // namespace host
