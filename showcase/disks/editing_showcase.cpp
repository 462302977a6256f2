// The disk catalogue's editing windows for looking at them by eye: the editor's "More" page
// after Enter, a long name's tooltip in the editor's tree, the category page with its name and
// image, the main list in a 12-point font and the lending dialog with a state being typed.
#include "showcase/ShowcaseFolder.h"
#include "disks/DataModule.h"
#include "disks/UData.h"
#include "disks/UEditDisk.h"
#include "disks/UMyType.h"
#include "disks/UMyVar.h"
#include "disks/USpr.h"
#include "disks/UState.h"
#include "platform/core/Settings.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBControls.h"
#include "trees/DBTreeView.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTabWidget>
#include <QToolTip>
#include <QTreeWidget>

using namespace platform::db;

namespace {

// Builds a packed tree for disk `seed`: a root with one folder holding four files of 1000 + seed
// bytes each. Totals are rolled up, so for seed 3 the folder and root each hold 4 files and 4012
// bytes, and the root holds 1 folder.
QByteArray tree(int seed)
{
    drive::TFileUnit root;
    root.Name = QStringLiteral("/media/archive%1").arg(seed);
    root.Attr = drive::faDirectory;
    // The long name is first, so it becomes the folder's child(0), the item whose tooltip is
    // captured below.
    const QStringList names{QStringLiteral("Отчёт о командировке в Новосибирск, все чеки и квитанции 2023 года.pdf"),
                            QStringLiteral("readme.txt"), QStringLiteral("O'Brien letter 100%_final.doc"),
                            QStringLiteral("Смета.xls")};
    auto *folder = new drive::TFileUnit;
    folder->Name = QStringLiteral("Документы");
    folder->Attr = drive::faDirectory;
    root.AddChild(folder);
    for (const QString &n : names) {
        auto *file = new drive::TFileUnit;
        file->Name = n;
        file->Attr = drive::faArchive;
        file->Size = 1000 + seed;
        file->Files = 1;
        folder->AddChild(file);
        folder->Size += file->Size;
        folder->Files += 1;
    }
    root.Size = folder->Size;
    root.Files = folder->Files;
    root.Folders = 1;
    return drive::PackTree(root);
}

// Pending events are processed before the grab so the widget is laid out and painted.
void save(QWidget *w, const QString &out, const QString &name)
{
    QApplication::processEvents();
    w->grab().save(QDir(out).filePath(name));
}

} // namespace

// Takes the output folder from the first argument. It returns 1 if the catalogue cannot be opened
// or no main form comes up, and 0 otherwise.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    showcase::ShowcaseFolder folder;
    const QString alias = QLatin1String(drive::kDiskAlias);
    if (!folder.openCatalogue(alias, QStringLiteral("datadb.ini")))
        return 1;
    {
        TSession s;
        s.OpenAlias(alias);
        // Rows with parent 0 are top-level; Linux sits under Operating systems, which sits under
        // Software.
        s.ExecSQL(QStringLiteral("insert into T_CATEGORY(F_CATEGORYID, F_CATEGORYNAME, F_CATIMAGEID, F_PARENTCATID) values "
                                 "(1, 'Software', 6, 0), (2, 'Operating systems', 2, 1), (3, 'Linux', 3, 2), (4, 'Games', 4, 1), "
                                 "(5, 'Photos', 0, 0), (6, 'Фильмы', 3, 0), (7, 'Backups', 1, 0)"));
        s.ExecSQL(QStringLiteral("insert into STATES(ID, NAME, LineColor) values (1, 'Home', 16777215), (2, 'John', 12648384)"));
        // Categories are 1 + i % 7, so all seven are used; disk 3 falls in category 4.
        for (int i = 1; i <= 40; ++i) {
            s.ExecSQL(QStringLiteral("insert into T_DISKS(F_DISKID, F_DISKNUM, F_DISKNAME, F_CATEGORYID, F_STATEID, "
                                     "F_DISKCOUNT, F_DISKNOM) values (?, ?, ?, ?, 1, 1, 1)"),
                      {i, QString::number(i), QStringLiteral("Архив «%1» 100%_").arg(i), 1 + i % 7});
            s.ExecSQL(QStringLiteral("insert into T_STRUCTURE(F_DISKID, F_DISKSTRU) values (?, ?)"), {i, tree(i)});
        }
        s.Close();
    }
    // The font size is written before any window is opened; the main picture is named for it.
    platform::Settings().WriteInteger(QStringLiteral("FontSize"), 12);
    drive::RunForm(10, nullptr);
    drive::TDataForm *form = drive::G().DataForm;
    if (!form)
        return 1;
    form->resize(1000, 700);
    form->DBTreeView1->expandAll();
    save(form, out, QStringLiteral("main-12pt.png"));

    drive::G().DDM->MainQuery->Locate(QStringLiteral("F_DISKID"), 3);
    {
        drive::TfrmEditDisk editor(form);
        editor.resize(760, 520);
        editor.show();
        // Walks to the first child of the top item and then to that item's first child. In tree()
        // the root's only child is the folder, and its first file has the long name.
        QTreeWidgetItem *docs = editor.TreeView1->topLevelItem(0)->child(0);
        docs->setExpanded(true);
        QTreeWidgetItem *longOne = docs->child(0);
        editor.TreeView1->setCurrentItem(longOne);
        QApplication::processEvents();
        const QRect r = editor.TreeView1->visualItemRect(longOne);
        // The tooltip is placed at the centre of the item's rectangle, mapped to global
        // coordinates, with the item's own tooltip text.
        QToolTip::showText(editor.TreeView1->viewport()->mapToGlobal(r.center()), longOne->toolTip(0),
                           editor.TreeView1->viewport());
        QApplication::processEvents();
        save(&editor, out, QStringLiteral("editor-tree.png"));
        // The tooltip is its own top-level widget of class QTipLabel, so it is found among the
        // top-level widgets and saved on its own.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                save(w, out, QStringLiteral("editor-tooltip.png"));
        // The tooltip is hidden before the page changes so it does not appear in the next picture.
        QToolTip::hideText();
        editor.PageControl1->setCurrentWidget(editor.tsExtra);
        editor.activateWindow();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The key press goes straight to the editor through sendEvent and is handled before the
        // call returns.
        QApplication::sendEvent(&editor, &enter);
        save(&editor, out, QStringLiteral("editor-more-after-enter.png"));
    }
    {
        drive::TStateForm state(form);
        state.show();
        state.DBLookupComboBox1->setFocus();
        // "Jo" is set on the lookup combo's line edit while it has focus, as if a state name were
        // being typed.
        state.DBLookupComboBox1->lineEdit()->setText(QStringLiteral("Jo"));
        save(&state, out, QStringLiteral("state-typing.png"));
    }
    drive::RunForm(12, nullptr);
    if (drive::TSprFormData *spr = drive::G().SprForm) {
        spr->DBTreeView1->expandAll();
        // The tree is expanded first so the nested Linux item is visible when it becomes current.
        const auto found = spr->DBTreeView1->findItems(QStringLiteral("Linux"), Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty())
            spr->DBTreeView1->setCurrentItem(found.first());
        save(spr, out, QStringLiteral("lists-categories.png"));
    }
    drive::DestroyForm();
    return 0;
}
