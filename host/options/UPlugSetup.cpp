/*
 * Edits one utility plug-in's options file. PlugOptions reads section "options" into the parallel
 * lists names and values, and section "OptType" into types, pairing them by position.
 * TfrmPlugSetup shows a name column that cannot be edited and a value column. Text values are
 * plain editable items. Dir and Logical values are line edits with a trailing button that calls
 * grOptionsDoCellEdit. cellText and setCellText read and write either kind of cell, so callers
 * need not know which kind a row holds. LoadPluginOptions must run before Ok, because Ok saves to
 * the path it stored.
 */
#include "host/options/UPlugSetup.h"

#include "platform/core/IniFile.h"
#include "platform/core/UiService.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace host {

namespace {
const QString kOptions = QStringLiteral("options");
const QString kOptTypes = QStringLiteral("OptType");
} // namespace

void PlugOptions::load(const QString &path)
{
    // Clearing first keeps a second load from appending to the lists of an earlier one.
    names.clear();
    values.clear();
    types.clear();
    const platform::IniFile ini(path);
    for (const auto &pair : ini.readSectionPairs(kOptions)) {
        names << pair.first;
        values << pair.second;
    }
    // Only the values of "OptType" count, and its keys are ignored. If "options" holds a=1 and b=x
    // and "OptType" has a single line whose value is L, then a is logical, and b has no type line,
    // so it is text.
    for (const auto &pair : ini.readSectionPairs(kOptTypes))
        types << pair.second;
}

PlugOptions::Editor PlugOptions::editorOf(int row) const
{
    if (row < 0 || row >= types.size())
        return Text;
    // Trimming and the case-insensitive compare let " dir " or "l" select an editor too.
    const QString t = types[row].trimmed();
    if (t.compare(QLatin1String("Dir"), Qt::CaseInsensitive) == 0)
        return Dir;
    if (t.compare(QLatin1String("L"), Qt::CaseInsensitive) == 0)
        return Logical;
    return Text;
}

QString PlugOptions::toggled(const QString &value)
{
    // "False" gives "true"; "true", "yes" or an empty value give "false".
    return value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ? QStringLiteral("true")
                                                                           : QStringLiteral("false");
}

void PlugOptions::save(const QString &path, const QStringList &names, const QStringList &values)
{
    platform::IniFile ini(path);
    // The loop stops at the shorter list, and rows with blank names are not written.
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        if (!names[i].trimmed().isEmpty())
            ini.writeString(kOptions, names[i], values[i]);
}

TfrmPlugSetup::TfrmPlugSetup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPlugSetup"));
    setWindowTitle(QStringLiteral("Plugin Setup"));
    resize(281, 303);

    // Starts with no rows; LoadPluginOptions sets the row count.
    grOptions = new QTableWidget(0, 2, this);
    grOptions->setObjectName(QStringLiteral("grOptions"));
    grOptions->setHorizontalHeaderLabels({QStringLiteral("Parametr"), QStringLiteral("Value")});
    grOptions->verticalHeader()->hide();
    grOptions->verticalHeader()->setDefaultSectionSize(20);
    grOptions->setColumnWidth(0, 129);
    grOptions->horizontalHeader()->setStretchLastSection(true);

    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &TfrmPlugSetup::Button1Click);
    // Cancel closes the dialog without writing anything.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grOptions);
    layout->addLayout(buttons);
}

void TfrmPlugSetup::LoadPluginOptions(const QString &path)
{
    m_path = path;
    m_options.load(path);
    grOptions->clearContents();
    grOptions->setRowCount(m_options.names.size());
    for (int i = 0; i < m_options.names.size(); ++i) {
        auto *name = new QTableWidgetItem(m_options.names[i]);
        // Clearing the flag keeps names as loaded, so Ok writes back the same keys.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable); // the plug-in owns its option names
        grOptions->setItem(i, 0, name);
        const PlugOptions::Editor editor = m_options.editorOf(i);
        if (editor == PlugOptions::Text) {
            grOptions->setItem(i, 1, new QTableWidgetItem(m_options.values[i]));
            continue;
        }
        // A value cell with a button at its end: a folder browser or the true/false switch.
        auto *edit = new QLineEdit(m_options.values[i]);
        edit->setFrame(false);
        // A logical value changes only through its toggle button, while a folder can still be
        // typed.
        edit->setReadOnly(editor == PlugOptions::Logical);
        QAction *button = edit->addAction(style()->standardIcon(editor == PlugOptions::Dir ? QStyle::SP_DirOpenIcon
                                                                                           : QStyle::SP_BrowserReload),
                                          QLineEdit::TrailingPosition);
        // The row passed is 1-based: the option at i = 0 calls grOptionsDoCellEdit(1).
        const int row = i + 1;
        connect(button, &QAction::triggered, this, [this, row] {
            try {
                grOptionsDoCellEdit(row);
            } catch (const std::exception &e) {
                platform::ui().error(this, QString::fromUtf8(e.what()));
            }
        });
        grOptions->setCellWidget(i, 1, edit);
    }
}

bool TfrmPlugSetup::hasCellButton(int row) const
{
    // Row 1 checks editorOf(0); row 0 and rows past the last option have no button.
    return row >= 1 && row <= optionCount() && m_options.editorOf(row - 1) != PlugOptions::Text;
}

QString TfrmPlugSetup::cellText(int row, int column) const
{
    if (row < 1 || row > optionCount())
        return {};
    // Dir and Logical cells hold a line edit rather than an item, so the widget is checked first.
    if (auto *edit = qobject_cast<QLineEdit *>(grOptions->cellWidget(row - 1, column)))
        return edit->text();
    const QTableWidgetItem *item = grOptions->item(row - 1, column);
    return item ? item->text() : QString();
}

void TfrmPlugSetup::setCellText(int row, int column, const QString &text)
{
    if (row < 1 || row > optionCount())
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(grOptions->cellWidget(row - 1, column)))
        edit->setText(text);
    else if (QTableWidgetItem *item = grOptions->item(row - 1, column))
        item->setText(text);
}

void TfrmPlugSetup::grOptionsDoCellEdit(int row)
{
    if (!hasCellButton(row))
        return;
    switch (m_options.editorOf(row - 1)) {
    case PlugOptions::Dir: {
        const QString dir = platform::ui().directory(this, QStringLiteral("Select path"), cellText(row, 1));
        // An empty result, as when the folder picker is cancelled, leaves the value unchanged.
        if (!dir.isEmpty())
            setCellText(row, 1, dir);
        break;
    }
    case PlugOptions::Logical:
        setCellText(row, 1, PlugOptions::toggled(cellText(row, 1)));
        break;
    // This case is never reached, because hasCellButton already turned Text rows away.
    case PlugOptions::Text:
        break;
    }
}

void TfrmPlugSetup::Button1Click()
{
    try {
        QStringList names, values;
        // Names are read back from column 0 and values from column 1, one pair per grid row.
        for (int row = 1; row <= optionCount(); ++row) {
            names << cellText(row, 0);
            values << cellText(row, 1);
        }
        // accept() runs only after the save returns, so a thrown error shows a message and leaves
        // the dialog open.
        PlugOptions::save(m_path, names, values);
        accept();
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
}

} // namespace host
