// The video editing windows over a catalogue of a few hundred films, for looking at them by eye
// (not a test):  video_edit_showcase <folder>  writes one PNG per window there.
#include "showcase/ShowcaseFolder.h"
#include "kit/controls/Language.h"
#include "kit/controls/STreeView.h"
#include "kit/editors/UNewItem.h"
#include "platform/core/Paths.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "video/DataModule.h"
#include "video/UChngPeoples.h"
#include "video/UEditCasset.h"
#include "video/UFilms.h"
#include "video/UMyVar.h"
#include "video/UNewUnit.h"
#include "video/UPPreview.h"
#include "video/USpr.h"
#include "video/UVideo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

using namespace platform::db;
using namespace reel;

namespace {

// Output folder set once in main and read by shot.
QString g_out;

// Shows the widget, processes pending events once, and saves it as <name>.png in g_out, replacing
// any file of that name.
void shot(QWidget *w, const char *name)
{
    w->show();
    QApplication::processEvents();
    w->grab().save(QDir(g_out).filePath(QLatin1String(name) + QStringLiteral(".png")));
}

// Fills the video catalogue through an open session, with fixed IDs so that the Cr_ link rows and
// the lookups in main resolve; the texts mix Cyrillic, quotes, percent signs and underscores.
void seed(TSession &s)
{
    const QStringList films{"Бриллиантовая рука", "Lawrence of Arabia", "Солярис", "The Third Man", "Кин-дза-дза!",
                            "Casablanca", "Сталкер", "Brazil", "Иван Васильевич меняет профессию", "Alien",
                            "100% O'Brien; _x_", "Ирония судьбы, или С лёгким паром!"};
    // A doubled single quote writes one quote inside an SQL string literal.
    s.ExecSQL(QStringLiteral("insert into States(ID, State, LineColor) values (1, 'Home', 16777215), (2, 'John', 12648384), "
                             "(3, 'O''Neil 50%_off', 16761024)"));
    s.ExecSQL(QStringLiteral("insert into CTypes(ID, \"Type\", Times, ShowLabel, ShowSpeed, ShowMainT, ShowDigiT, ShowNoteT) values "
                             "(1, 'VHS', '180', 1, 1, 1, 0, 1), (2, 'DVD', '120', 0, 0, 1, 1, 1), (3, 'DivX CD', '80', 0, 0, 0, 1, 1)"));
    s.ExecSQL(QStringLiteral("insert into Company(ID, \"Type\", Name, CountryID) values (1, 'p', 'Videoservice', null), "
                             "(2, 'p', 'Крупный план', null), (3, 'c', 'Мосфильм', 1), (4, 'c', 'Paramount', 2), "
                             "(5, 'c', 'Ленфильм', 1), (6, 'c', 'Warner Bros.', 2), (7, 'c', 'O''Hara_Films 100%', 2)"));
    s.ExecSQL(QStringLiteral("insert into Country(ID, Name) values (1, 'СССР'), (2, 'USA')"));
    s.ExecSQL(QStringLiteral("insert into Series(ID, SerieName) values (1, 'Classics'), (2, 'Шедевры')"));
    s.ExecSQL(QStringLiteral("insert into Genres(ID, Genre) values (1, 'Comedy'), (2, 'Drama'), (3, 'Фантастика'), (4, 'Sci_Fi 100%'), "
                             "(5, 'Детектив'), (6, 'Western')"));
    s.ExecSQL(QStringLiteral("insert into Specialty(ID, Specialty, ShortSpec) values (1, 'Director', 'dir.'), (2, 'Actor', 'act.'), "
                             "(3, 'Композитор', 'комп.')"));
    s.ExecSQL(QStringLiteral("insert into Parameters(ID, Name) values (1, 'Quality'), (2, 'Language')"));
    s.ExecSQL(QStringLiteral("insert into ParamsValue(TypeID, ParamValue) values (1, 'good'), (1, 'poor'), (2, 'English'), (2, 'Русский')"));
    s.ExecSQL(QStringLiteral("insert into PlaceValue(Value, \"Type\") values ('Shelf', '1'), ('Box', '1'), ('Полка', '1'), ('1', '2'), ('2', '2')"));
    const QStringList people{"Гайдай Л.", "Никулин Ю.", "Lean D.", "O'Toole P.", "Тарковский А.", "Данелия Г.", "Reed C.",
                             "Welles O.", "Curtiz M.", "Bogart H.", "Gilliam T.", "Scott R.", "Weaver S.", "Рязанов Э."};
    // People 1 to 14 are bound as parameters; person 100 gets no role, since the roles below only
    // use IDs 1 to 14.
    for (int i = 0; i < people.size(); ++i)
        s.ExecSQL(QStringLiteral("insert into Peoples(ID, Name) values (?, ?)"), {i + 1, people[i]});
    s.ExecSQL(QStringLiteral("insert into Peoples(ID, Name) values (100, 'Новичок Н.')"));
    for (int i = 1; i <= 300; ++i) {
        // Names cycle through the twelve titles, and from film 13 on the number is appended: film
        // 12 keeps the bare last title, film 13 becomes the first title followed by " 13".
        const QString name = films[(i - 1) % films.size()] + (i > films.size() ? QStringLiteral(" %1").arg(i) : QString());
        s.ExecSQL(QStringLiteral("insert into Films(ID, Name, OriginalName, \"Year\", FilmLength) values (?, ?, ?, ?, ?)"),
                  {i, name, i % 3 ? QVariant() : QVariant(QStringLiteral("Original %1").arg(i)), 1940 + i % 60,
                   QStringLiteral("01:%1:00").arg(10 + i % 50)});
        // CompanyID 3 + i % 5 spans 3 to 7, which are exactly the companies of type 'c'.
        s.ExecSQL(QStringLiteral("insert into Cr_Creator(FilmID, CompanyID) values (?, ?)"), {i, 3 + i % 5});
        s.ExecSQL(QStringLiteral("insert into Cr_Genre(ID, GenreID) values (?, ?)"), {i, 1 + i % 6});
        // Two roles per film, specialty 1 and specialty 2: film 1 links people 2 and 5.
        s.ExecSQL(QStringLiteral("insert into Cr_People(ID, SpecialtyID, PeopleID) values (?, 1, ?), (?, 2, ?)"),
                  {i, 1 + i % 14, i, 1 + (i + 3) % 14});
    }
    for (int i = 1; i <= 120; ++i) {
        // Number is i right-aligned in a field of ten characters; TypeID runs 1 to 3, and
        // PublishID and SerieID are 1 or 2.
        s.ExecSQL(QStringLiteral("insert into Cassette(ID, InfoID, Number, Name, TypeID, PublishID, SerieID, StateID, \"Year\") "
                                 "values (?, 0, ?, ?, ?, ?, ?, 1, ?)"),
                  {i, QStringLiteral("%1").arg(i, 10), films[(i - 1) % films.size()], 1 + i % 3, 1 + i % 2, 1 + i % 2, 1990 + i % 20});
        // Cassette 1 gets four content rows and all others two; FilmID is 1 + (i + 37k) % 300, and
        // LabelPos is 0k:MM:00 with MM = 15k zero-padded, so k = 3 gives 03:45:00.
        for (int k = 0; k < (i == 1 ? 4 : 2); ++k)
            s.ExecSQL(QStringLiteral("insert into Cr_Films(ID, FilmID, LabelPos, \"System\", Sound, Speed, Trans, Codec, FileSize, ScrSize) "
                                     "values (?, ?, ?, 'PAL', 'STEREO', 'SP', 'dubbed', 'XVID', '  700.00', '640x480')"),
                      {i, 1 + (i + k * 37) % 300, QStringLiteral("0%1:%2:00").arg(k).arg(k * 15, 2, 10, QLatin1Char('0'))});
    }
    // Places and parameters are given only to cassette 1, the cassette main selects.
    s.ExecSQL(QStringLiteral("insert into Places(ID, Place, \"Position\") values (1, 'Shelf', '3'), (1, 'Box', '12')"));
    s.ExecSQL(QStringLiteral("insert into CrossParam(ID, TypeID, ParamValue) values (1, 1, 'good'), (1, 2, 'English')"));
}

} // namespace

// The output folder defaults to "."; returns 1 if the catalogue cannot be opened or no main window
// is created.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    showcase::ShowcaseFolder folder;
    const QString alias = QLatin1String(kVideoAlias);
    if (!folder.openCatalogue(alias, QStringLiteral("videodb.ini")))
        return 1;
    {
        TSession s;
        s.OpenAlias(alias);
        seed(s);
        s.Close();
    }
    RunForm(4, nullptr);
    // RunForm builds the video main window, and G() then holds it along with its data module.
    TVideoForm *form = G().VideoForm;
    if (!form)
        return 1;
    TVDM *dm = G().VDM;
    // Points the data module at cassette 1, the one seeded with four content rows, places and
    // parameters, before any editor is opened.
    dm->VideoQuery->Locate(QStringLiteral("ID"), 1);
    dm->ContentsActive = true;
    dm->tblCassetteAfterScroll();
    {
        TEdCassetForm f(form);
        shot(&f, "cassette");
        f.PageControl1->setCurrentIndex(1);
        shot(&f, "cassette_other");
        f.PageControl1->setCurrentIndex(0);
        dm->ContQuery->First();
        // Takes the film of the first content row of the current cassette; it is set before
        // TEdFilmForm is constructed.
        G().EditFilmID = dm->ContQuery->FieldValue(QStringLiteral("FilmID")).toLongLong();
        {
            TEdFilmForm film(&f);
            shot(&film, "film");
            film.PageControl1->setCurrentIndex(1);
            shot(&film, "film_digital");
            film.close();
        }
        {
            TPeoplesForm p(&f);
            p.TreeView2->expandAll();
            shot(&p, "people");
            // The picker's title and label come from the people window's language texts, and it
            // lists the Name field of tblPeople.
            kit::TfrmNewItem picker(&p, LanguageFile());
            picker.setWindowTitle(p.Language->GetMessageText(QStringLiteral("VFAdd")));
            picker.Label1->setText(p.Language->GetMessageText(QStringLiteral("VPplAdd")));
            picker.SetList(dm->tblPeople, QStringLiteral("Name"));
            shot(&picker, "picker");
        }
        {
            TNewUnitForm a(&f);
            shot(&a, "adder");
        }
        {
            TfrmPrint print(form);
            shot(&print, "labels_long");
            // The same print window is shot again after switching to both sides and turning on
            // time and people, and the PDF is written from its options at that point.
            print.rbBoth->setChecked(true);
            print.chkTime->setChecked(true);
            print.chkPeople->setChecked(true);
            shot(&print, "labels_both");
            // The same labels as printed, to put beside the preview.
            PrintLabelsToPdf(QDir(g_out).filePath(QStringLiteral("labels_both.pdf")),
                             CurrentLabelData(print.Language->GetMessageText(QStringLiteral("PlblMore"))), print.Options());
        }
        f.close();
    }
    {
        TSprFormV spr(form);
        for (int i = 0; i < 9; ++i) {
            spr.PageControl1->setCurrentIndex(i);
            // Only the second page moves tblComCreator, to company 3, before it is shot; files are
            // named spr1 to spr9.
            if (i == 1)
                dm->tblComCreator->Locate(QStringLiteral("ID"), 3);
            // The temporary QByteArray lives until the end of the full expression, so constData
            // stays valid for the whole shot call.
            shot(&spr, QStringLiteral("spr%1").arg(i + 1).toLatin1().constData());
        }
    }
    // Every window built in the scopes above has been destroyed by this point, before the main
    // window is torn down.
    DestroyForm();
    return 0;
}
