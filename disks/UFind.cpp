/*
 * A search window that looks for text in the stored trees of the disks the main window lists.
 * Button1Click reads those disks from the main query and runs a TStoredTreeSearch over them. Each
 * hit becomes a row held in m_newRows, and listRows adds the held rows to the list together on
 * each pump and at the end. While a search runs, m_searching and StopFlag turn Stop, close and
 * reject into requests to stop, and finish restores the controls and closes the window once Run
 * has returned. Trees that failed to load are reported in one message at the end unless the window
 * is closing.
 */
#include "disks/UFind.h"

#include "disks/DataModule.h"
#include "disks/DiskLogic.h"
#include "disks/DiskSearch.h"
#include "disks/TreeSearch.h"
#include "disks/UMyVar.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace drive {

using namespace platform::db;

TfrmFind::TfrmFind(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Поиск"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setMinimumSize(500, 330);
    resize(760, 480);
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("FindDisk"));
    Language->setSeparator(QStringLiteral(","));

    auto *v = new QVBoxLayout(this);
    auto *top = new QGridLayout();
    Label1 = new QLabel(QStringLiteral("Искать"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    FindStr = new QLineEdit(this);
    FindStr->setObjectName(QStringLiteral("FindStr"));
    Label1->setBuddy(FindStr);
    top->addWidget(Label1, 0, 0);
    top->addWidget(FindStr, 0, 1);
    chkCase = new QCheckBox(QStringLiteral("С учетом регистра"), this);
    chkCase->setObjectName(QStringLiteral("chkCase"));
    chkWholeWord = new QCheckBox(QStringLiteral("Слово целиком"), this);
    chkWholeWord->setObjectName(QStringLiteral("chkWholeWord"));
    // Hidden, but its state is still read into the search flags by Button1Click.
    chkWholeWord->setVisible(false);
    top->addWidget(chkCase, 1, 1);
    GroupBox1 = new QGroupBox(QStringLiteral("Искать"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    {
        auto *g = new QVBoxLayout(GroupBox1);
        chkName = new QCheckBox(QStringLiteral("в названии"), GroupBox1);
        chkName->setObjectName(QStringLiteral("chkName"));
        chkName->setChecked(true);
        chkDescr = new QCheckBox(QStringLiteral("в описании"), GroupBox1);
        chkDescr->setObjectName(QStringLiteral("chkDescr"));
        chkDescr->setEnabled(false);
        g->addWidget(chkName);
        g->addWidget(chkDescr);
    }
    top->addWidget(GroupBox1, 0, 2, 2, 1);
    auto *buttons = new QVBoxLayout();
    Button1 = new QPushButton(QStringLiteral("Искать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    top->addLayout(buttons, 0, 3, 2, 1);
    top->setColumnStretch(1, 1);
    v->addLayout(top);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setHeaderLabels({QStringLiteral("Файл"), QStringLiteral("Дата"), QStringLiteral("Размер"),
                                QStringLiteral("Диск"), QStringLiteral("В наборе"), QStringLiteral("Путь")});
    // Matches the right alignment that addRow gives the size cells.
    ListView1->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    ListView1->setColumnWidth(0, 200);
    ListView1->setColumnWidth(1, 80);
    ListView1->setColumnWidth(2, 100);
    ListView1->setColumnWidth(3, 130);
    ListView1->setColumnWidth(4, 60);
    // Without stretching, the path column takes the width that finish sizes it to, and the list
    // scrolls sideways.
    ListView1->header()->setStretchLastSection(false);
    v->addWidget(ListView1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    v->addWidget(StatusBar1);

    Language->setLanguageFile(LanguageFile());
    Language->Translate();
    {
        // The translated headers are one comma-separated entry and are used only when there is one
        // per column. A five-entry list is ignored and the built-in headers stay.
        const QStringList cols = Msg(QStringLiteral("DFindCols")).split(QLatin1Char(','));
        if (cols.size() == ListView1->columnCount())
            ListView1->setHeaderLabels(cols);
    }
    setFont(UserFont(font()));

    // A search that fails or is aborted still ends (buttons and cursor back).
    auto guarded = [this](auto f) {
        // When the call fails, finish still restores the buttons. It returns at once if the search
        // had already ended.
        if (!kit::Guarded(this, f))
            finish();
    };
    connect(Button1, &QPushButton::clicked, this, [this, guarded] { guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this, guarded] { guarded([this] { Button2Click(); }); });
    platform::attachPlacement(this, QStringLiteral("DFind"));
}

// Only rows not yet handed to the list belong to the window. Once added, the tree widget owns
// them.
TfrmFind::~TfrmFind() { qDeleteAll(m_newRows); }

QString TfrmFind::Msg(const QString &id) const { return Language->GetMessageText(id); }

void TfrmFind::addRow(const TSearchHit &hit)
{
    const TFileUnit &node = hit.Node;
    auto *item = new QTreeWidgetItem;
    m_newRows.append(item);
    // The last column first: the row's columns are made at once, not one by one.
    item->setText(5, VisibleName(node.Path()));
    item->setText(0, VisibleName(node.Name));
    // A hit on a root node shows a blank date.
    item->setText(1, hit.Root ? QStringLiteral(" ") : DosDateText(node.Time));
    item->setText(2, m_kbText.arg(FormatKilobytes(node.Size)));
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(3, hit.Disk.Name);
    // Which disk of the set to take from the shelf.
    if (hit.Member > 0)
        item->setText(4, memberText(hit.Member, hit.Disk.Count));
    item->setTextAlignment(4, Qt::AlignHCenter | Qt::AlignVCenter);
}

QString TfrmFind::memberText(int member, int count) const
{
    // Member 2 of a set of 3 fills the "of" text with 2 and 3. A single disk shows just "2".
    return count > 1 ? m_memberOfText.arg(member).arg(count) : QString::number(member);
}

void TfrmFind::listRows()
{
    ListView1->addTopLevelItems(m_newRows);
    // Cleared after the handover so that the destructor never deletes rows the list now owns.
    m_newRows.clear();
}

void TfrmFind::showFound()
{
    listRows();
    const int listed = ListView1->topLevelItemCount();
    // With 12000 found and 10000 listed, DFoundMore gets 12000, 10000 and 2000. Otherwise DFound
    // gets the count alone.
    StatusBar1->showMessage(m_found > listed ? Msg(QStringLiteral("DFoundMore")).arg(m_found).arg(listed).arg(m_found - listed)
                                             : Msg(QStringLiteral("DFound")).arg(m_found));
}

void TfrmFind::Button1Click()
{
    // The pump's processEvents can deliver another click while a search is running.
    if (m_searching)
        return;
    // The description box is disabled, so unchecking the name box leaves nothing to search in.
    if (!chkName->isChecked() && !chkDescr->isChecked()) {
        platform::ui().info(this, Msg(QStringLiteral("DWhere")));
        return;
    }
    TDDM *dm = G().DDM;
    Button2->setText(Msg(QStringLiteral("DStop")));
    Button1->setEnabled(false);
    ListView1->clear();
    m_found = 0;
    // Looked up once here rather than for every row.
    m_kbText = Msg(QStringLiteral("DKbSuffix"));
    m_memberOfText = Msg(QStringLiteral("DMemberOf"));
    showFound();
    // Reset before the run: the search reads this field through a pointer, and Stop, close and
    // reject set it.
    StopFlag = false;
    m_searching = true;
    int flags = 0;
    if (chkCase->isChecked())
        flags |= sfMatchCase;
    if (chkWholeWord->isChecked())
        flags |= sfWholeWord;
    if (chkName->isChecked())
        flags |= sfInName;
    if (chkDescr->isChecked())
        flags |= sfInDescr;

    // The disks the main window lists, in its order and under its category filter.
    QList<TSearchDisk> disks;
    TQuery *list = dm->MainQuery;
    // If the main query is inactive, the disk list stays empty and the search runs over no disks.
    if (list->Active()) {
        const TField *id = list->FieldByName(QStringLiteral("F_DISKID"));
        const TField *name = list->FieldByName(QStringLiteral("F_DISKNAME"));
        const TField *count = list->FieldByName(QStringLiteral("F_DISKCOUNT"));
        for (int r = 0; r < list->RecordCount(); ++r)
            disks << TSearchDisk{list->valueAt(r, id).toLongLong(), list->valueAt(r, name).toString().left(255),
                                 list->valueAt(r, count).toInt()};
    }
    TStoredTreeSearch search(*dm->Main_Sess);
    search.StopFlag = &StopFlag;
    // Search.Hits can go past the listed rows, and showFound reports the difference.
    search.HitLimit = kMaxListedHits;
    search.OnHit = [this](const TSearchHit &hit) { addRow(hit); };
    search.Charset = Language->Charset();
    m_loadErrors.clear();
    search.OnError = [this](const TSearchDisk &disk, int member, const QString &error) {
        m_loadErrors << (member > 0 ? Msg(QStringLiteral("DLoadErrDisk")).arg(disk.Name, memberText(member, disk.Count), error)
                                    : Msg(QStringLiteral("DLoadErrSet")).arg(disk.Name, error));
    };
    // Captures the search by reference, so this callback is only valid while Run is executing.
    search.OnPump = [this, &search] {
        m_found = search.Hits;
        showFound();
        // Lets Stop and close events reach the window during the walk.
        QApplication::processEvents();
    };
    try {
        search.Run(disks, FindStr->text(), flags);
    } catch (...) {
        m_found = search.Hits;
        finish();
        throw;
    }
    m_found = search.Hits;
    finish();
}

void TfrmFind::finish()
{
    // Makes a second call harmless.
    if (!m_searching)
        return;
    m_searching = false;
    // Keeps the flag set between searches.
    StopFlag = true;
    listRows();
    // Paths are shown whole; the list scrolls sideways for long ones.
    ListView1->resizeColumnToContents(5);
    Button2->setText(Msg(QStringLiteral("DCancel")));
    Button1->setEnabled(true);
    showFound();
    // A close asked for during the run wins. Load errors are dropped, and the base reject closes
    // the window directly.
    if (m_closeAfter) {
        m_closeAfter = false;
        m_loadErrors.clear();
        QDialog::reject();
        return;
    }
    showLoadErrors();
}

void TfrmFind::showLoadErrors()
{
    if (m_loadErrors.isEmpty())
        return;
    // A list of a few hundred damaged trees would not fit on the screen.
    constexpr int kShown = 20;
    // A line with the error count, then a blank line.
    QStringList lines{Msg(QStringLiteral("DLoadErrs")).arg(m_loadErrors.size()), QString()};
    // Names of sets run over several lines: a mark starts each disk.
    for (const QString &error : m_loadErrors.mid(0, kShown))
        lines << QStringLiteral("\u2022 ") + error;
    if (m_loadErrors.size() > kShown)
        lines << Msg(QStringLiteral("DLoadErrMore")).arg(m_loadErrors.size() - kShown);
    m_loadErrors.clear();
    platform::ui().error(this, lines.join(QLatin1Char('\n')));
}

void TfrmFind::Button2Click()
{
    if (m_searching) {
        StopFlag = true;
        return;
    }
    // Goes through the override. With no search running, it closes the window.
    reject();
}

void TfrmFind::closeEvent(QCloseEvent *event)
{
    if (m_searching) {
        // The walk below still runs on this window: close once it has returned.
        StopFlag = true;
        m_closeAfter = true;
        // Ignoring the event keeps the window open, and finish closes it once the walk has
        // returned.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmFind::reject()
{
    // Escape also arrives here, so it is treated the same way as the close button during a search.
    if (m_searching) {
        StopFlag = true;
        m_closeAfter = true;
        return;
    }
    QDialog::reject();
}

} // namespace drive
