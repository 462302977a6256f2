// Shows the audio reference lists over 300 bands with their songs and albums, and saves a
// picture of every page.
#include "showcase/ShowcaseFolder.h"
#include "cd/DataModule.h"
#include "cd/UMyVar.h"
#include "cd/USpr.h"
#include "platform/core/Paths.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBGrid.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QTabWidget>
#include <QTest>

using namespace platform::db;

namespace {

// Draws the text in white on a 160×120 image filled with the colour and returns it encoded as
// JPEG, for the image columns below. If no JPEG writer is available, save fails and the array
// comes back empty.
QByteArray jpeg(const QString &text, QColor colour)
{
    QImage img(160, 120, QImage::Format_RGB32);
    img.fill(colour);
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, text);
    // The painter is ended so all drawing is in the image before it is encoded.
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    // The buffer must be open for writing before the image can be saved into the byte array behind
    // it.
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPG");
    return bytes;
}

} // namespace

// Takes the output folder from the first argument and the language file from the second. It
// returns 1 if the catalogue or the list window cannot be opened, and 0 otherwise.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // A second argument picks the language file (english.lng by default).
    const QString lng = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("english.lng");
    showcase::ShowcaseFolder folder(lng);
    const QString alias = QLatin1String(disc::kCdAlias);
    if (!folder.openCatalogue(alias, QStringLiteral("cddb.ini")))
        return 1;
    {
        TSession s;
        s.OpenAlias(alias);
        const QStringList stems{"Кино", "The Beatles", "Аквариум", "Pink Floyd", "ДДТ", "Queen", "Машина времени",
                                "O'Connor & Sons", "Led Zeppelin", "Наутилус Помпилиус", "50% Off_Band", "Ёлка", "Би-2",
                                "D'Artagnan \"Trio\"", "Сплин"};
        const QStringList words{"Группа крови", "Yesterday", "Город золотой", "Time", "Осень", "Bohemian Rhapsody",
                                "Поворот", "Let's Go_100%", "Stairway", "Скованные одной цепью", "Don't Stop",
                                "Звезда по имени Солнце", "Wish You Were Here", "Ночь", "It's \"Live\""};
        s.ExecSQL(QStringLiteral("insert into States(ID, Name, LineColor) values (1, 'At home', 16777215), "
                                 "(2, 'Lent: Иванов', 12648384), (3, 'O''Brien 50%_', 16761024), (4, 'Lost', 8421631), (5, 'Без цвета', null)"));
        s.ExecSQL(QStringLiteral("insert into STypes(TypeID, Name, Sides) values (1, 'CD', '1'), (2, 'LP', '2'), "
                                 "(3, 'Cassette', '2'), (4, 'MiniDisc', '1')"));
        s.ExecSQL(QStringLiteral("insert into Formats(ID, Name) values (1, 'Audio CD'), (2, 'MP3 320 kbps'), (3, 'FLAC'), (4, 'Vinyl 33⅓')"));
        s.ExecSQL(QStringLiteral("insert into Genres(GenreID, Name) values (1, 'Rock'), (2, 'Рок'), (3, 'Jazz'), "
                                 "(4, 'Hip_Hop 100%'), (5, 'Blues'), (6, 'Поп'), (7, 'Folk''n''Roll')"));
        // Publisher names follow one of three patterns chosen by i % 3. The names and notes hold
        // quotes, percent and underscore signs.
        for (int i = 1; i <= 40; ++i)
            s.ExecSQL(QStringLiteral("insert into Publisher(ID, Name, Note) values (?, ?, ?)"),
                      {i, i % 3 == 0 ? QStringLiteral("Мелодия %1").arg(i) : i % 3 == 1 ? QStringLiteral("EMI_%1 100%").arg(i) : QStringLiteral("O'Reilly Records %1").arg(i),
                       QStringLiteral("Label founded in %1; notes with 'quotes' and %_.").arg(1950 + i)});
        // Only publisher 1 gets a label image; it is made current on the publishers page below.
        s.ExecSQL(QStringLiteral("update Publisher set ImgLabel = ? where ID = 1"), {jpeg(QStringLiteral("EMI"), Qt::darkBlue)});
        s.ExecSQL(QStringLiteral("insert into Parameters(ID, Name) values (1, 'Quality'), (2, 'Bitrate %'), (3, 'Состояние обложки')"));
        s.ExecSQL(QStringLiteral("insert into ParamsValue(TypeID, ParamValue) values (1, 'good'), (1, 'poor'), (1, 'mint_'), (2, '320')"));
        s.ExecSQL(QStringLiteral("insert into PlaceValue(Value, \"Type\") values ('Shelf 1', '1'), ('Полка 2', '1'), ('Box_3 %', '1'), "
                                 "('Top', '2'), ('Верх', '2')"));
        int song = 0, album = 0;
        // The first 15 bands take the stems as they are; later ones add the number to stems[b %
        // 15], so band 16 is stems[1] followed by " 16".
        for (int b = 1; b <= 300; ++b) {
            const QString band = b <= stems.size() ? stems[b - 1] : QStringLiteral("%1 %2").arg(stems[b % stems.size()]).arg(b);
            s.ExecSQL(QStringLiteral("insert into Bands(BandID, Band, Comment) values (?, ?, ?)"),
                      {b, band, QStringLiteral("Formed in %1. Line-up: \"%2\" and friends; 100% live_sets.").arg(1960 + b % 50).arg(band)});
            // Every seventh band has no songs and no albums. The others have 3 + b % 9 songs, from
            // 3 to 11, so band 1 has 4 and owns song ids 1 to 4.
            const int songs = b % 7 == 0 ? 0 : 3 + b % 9;
            for (int t = 0; t < songs; ++t) {
                ++song;
                // Song names cycle through the word list, and times come from t, so t = 0 gives
                // "2:10" and t = 1 gives "3:17".
                s.ExecSQL(QStringLiteral("insert into Songs(SongID, Song, \"Time\", \"Year\") values (?, ?, ?, ?)"),
                          {song, QStringLiteral("%1 %2").arg(words[(b + t) % words.size()]).arg(t + 1),
                           QStringLiteral("%1:%2").arg(2 + t % 5).arg(10 + (t * 7) % 50), 1965 + (b + t) % 55});
                s.ExecSQL(QStringLiteral("insert into Cr_Bands(SongID, BandID) values (?, ?)"), {song, b});
            }
            // Bands not divisible by 7 get 1 + b % 3 albums, the first named "Best of". Band 1
            // therefore gets albums 1 and 2, and album 1 is its best-of.
            for (int a = 0; a < (b % 7 == 0 ? 0 : 1 + b % 3); ++a) {
                ++album;
                s.ExecSQL(QStringLiteral("insert into Albums(AlbumID, Album, \"Year\", \"Time\") values (?, ?, ?, ?)"),
                          {album, QStringLiteral("%1 — %2").arg(a == 0 ? QStringLiteral("Best of") : QStringLiteral("Альбом")).arg(band),
                           1970 + (b + a) % 50, QStringLiteral("4%1:0%2").arg(a).arg(b % 10)});
                s.ExecSQL(QStringLiteral("insert into Cr_ABands(BandID, AlbumID) values (?, ?)"), {b, album});
            }
        }
        // Only band 1 gets an image, which is why band 1 is the band shown in the first pictures.
        s.ExecSQL(QStringLiteral("update Bands set Image = ? where BandID = 1"), {jpeg(QStringLiteral("Кино"), Qt::darkRed)});
        s.Close();
    }
    disc::RunForm(9, nullptr);
    disc::TSprFormCD *f = disc::SprForm();
    if (!f)
        return 1;
    f->resize(1000, 640);
    app.processEvents();
    // Pending events are processed before each grab so layout and painting have caught up.
    auto shot = [&](const char *name) {
        app.processEvents();
        f->grab().save(QDir(out).filePath(QLatin1String(name)));
    };
    disc::G().CDDM->tblBands->Locate(QStringLiteral("BandID"), 1);
    shot("spr-bands-songs.png");
    f->PageControl2->setCurrentIndex(disc::TSprFormCD::lpAlbums);
    shot("spr-bands-albums.png");
    f->PageControl2->setCurrentIndex(disc::TSprFormCD::lpSongs);
    // Part of a name with an apostrophe is typed into the search field for the picture, and it is
    // cleared afterwards so later pages do not carry it.
    f->eName->setText(QStringLiteral("O'Con"));
    shot("spr-bands-search.png");
    f->eName->clear();
    const struct {
        int page;
        const char *file;
    } pages[] = {{disc::TSprFormCD::pgPublishers, "spr-publishers.png"}, {disc::TSprFormCD::pgGenres, "spr-genres.png"},
                 {disc::TSprFormCD::pgStates, "spr-states.png"}, {disc::TSprFormCD::pgOther, "spr-other.png"},
                 {disc::TSprFormCD::pgNone, "spr-nopage.png"}};
    // Each listed page is captured in turn, including pgNone.
    for (const auto &p : pages) {
        f->PageControl1->setCurrentIndex(p.page);
        if (p.page == disc::TSprFormCD::pgPublishers)
            disc::G().CDDM->tblPublisher->Locate(QStringLiteral("ID"), 1);
        shot(p.file);
    }
    // As a user would: a click in the bands, a name typed and added with Ctrl+Enter, Ctrl+3 from
    // the list, then the close box and the window opened again.
    f->activateWindow();
    QTest::keyClick(f->DBGrid4, Qt::Key_1, Qt::ControlModifier);
    QTest::mouseClick(f->DBGrid4->viewport(), Qt::LeftButton, {}, QPoint(40, 30));
    f->eName->insert(QStringLiteral("Ария "));
    // The field first gets text inserted directly and then typed characters sent one key at a
    // time, so it ends up holding "Ария 'Live' 100%_".
    QTest::keyClicks(f->eName, QStringLiteral("'Live' 100%_"));
    QTest::keyClick(f->eName, Qt::Key_Return, Qt::ControlModifier);
    shot("spr-added.png");
    QTest::keyClick(f->DBGrid4, Qt::Key_3, Qt::ControlModifier);
    shot("spr-ctrl3.png");
    // The question before an album goes, as a message box shows it (answered No).
    {
        {
            // The band's best-of holds its first three songs, found on two discs.
            TSession s;
            // These rows go straight into the catalogue while the window is open. Before this, no
            // CD rows exist in this run.
            s.OpenAlias(alias);
            s.ExecSQL(QStringLiteral("insert into CD(DiscID, InfoID, Name) values (9001, 0, 'Live 1'), (9002, 0, 'Live 2')"));
            for (int t = 1; t <= 3; ++t) {
                // Songs 1 to 3 are band 1's first three songs, and they are placed on album 1, its
                // best-of. Song 1 lands on disc 9001 and songs 2 and 3 on disc 9002.
                s.ExecSQL(QStringLiteral("insert into Cr_Albums(SongID, AlbumID, BandID, Number) values (?, 1, 1, ?)"), {t, t});
                s.ExecSQL(QStringLiteral("insert into Cr_CD(SongID, DiscID, Number) values (?, ?, ?)"), {t, t == 1 ? 9001 : 9002, t});
            }
            s.Close();
        }
        QTest::keyClick(f->DBGrid4, Qt::Key_1, Qt::ControlModifier);
        // Band 1 and its albums page are brought back so the delete acts on its albums.
        disc::G().CDDM->tblBands->Locate(QStringLiteral("BandID"), 1);
        f->PageControl2->setCurrentIndex(disc::TSprFormCD::lpAlbums);
        platform::ScriptedUiService ui;
        // The message box is built and shown only to be photographed. The answer cmdDeleteClick
        // gets is the returned Cancel, and the box is destroyed when the handler returns.
        ui.handler = [&](const platform::UiRequest &r) {
            QMessageBox box(QMessageBox::Question, QStringLiteral("Catalog"), r.text, QMessageBox::Ok | QMessageBox::Cancel, f);
            box.show();
            app.processEvents();
            box.grab().save(QDir(out).filePath(QStringLiteral("spr-album-delete.png")));
            platform::UiAnswer a;
            a.button = platform::BtnCancel;
            return a;
        };
        // The scripted service is installed only around the delete and unset before `ui` leaves
        // the block.
        platform::setUi(&ui);
        f->cmdDeleteClick();
        platform::setUi(nullptr);
    }
    // The window is closed and then opened again with the same RunForm call, for the picture of
    // the reopened window.
    f->close();
    disc::RunForm(9, nullptr);
    shot("spr-reopened.png");
    disc::DestroyForm();
    return 0;
}
