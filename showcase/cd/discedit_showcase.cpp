// Shows the disc editor over a catalogue of 300 discs, on a two-sided record of 20 tracks, and
// saves a picture of each page (and of side 2 alone).
#include "showcase/ShowcaseFolder.h"
#include "cd/DataModule.h"
#include "cd/UCD.h"
#include "cd/UEditCD.h"
#include "cd/UMyVar.h"
#include "platform/core/Paths.h"
#include "platform/db/Db.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTabWidget>

using namespace platform::db;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Pictures go to the current directory when no folder is given.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    showcase::ShowcaseFolder folder;
    const QString alias = QLatin1String(disc::kCdAlias);
    if (!folder.openCatalogue(alias, QStringLiteral("cddb.ini")))
        return 1;
    // The cover is a 240x240 JPEG drawn in memory and stored only on disc 7.
    QByteArray cover;
    {
        QImage img(240, 240, QImage::Format_RGB32);
        img.fill(QColor(40, 60, 110));
        QPainter p(&img);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 22, QFont::Bold));
        p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("Abbey\nRoad"));
        // The painter is ended before the image is saved, so the drawing is finished when it is
        // encoded.
        p.end();
        QBuffer b(&cover);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "JPEG");
    }
    {
        TSession s;
        s.OpenAlias(alias);
        // All inserts are committed together before the disc form is run.
        TTransaction t(s);
        const QStringList bands{"Кино", "The Beatles", "Аквариум", "Pink Floyd", "ДДТ", "Queen", "Машина времени",
                                "O'Connor & Sons", "Led Zeppelin", "Наутилус Помпилиус", "100% Hits_Band"};
        s.ExecSQL(QStringLiteral("insert into States(ID, Name) values (1, 'Home'), (2, 'John O''Neil'), (3, 'Маша')"));
        // Type 2 has two sides, and it is the type given to the LP, disc 7.
        s.ExecSQL(QStringLiteral("insert into STypes(TypeID, Name, Sides) values (1, 'CD', '1'), (2, 'LP', '2'), (3, 'Tape', '2')"));
        s.ExecSQL(QStringLiteral("insert into Genres(GenreID, Name) values (1, 'Rock'), (2, 'Рок'), (3, 'Jazz'), (4, 'Blues_%')"));
        s.ExecSQL(QStringLiteral("insert into Publisher(ID, Name) values (1, 'Мелодия'), (2, 'EMI'), (3, 'Apple \"Records\"')"));
        s.ExecSQL(QStringLiteral("insert into Formats(ID, Name) values (1, 'Stereo'), (2, 'Mono')"));
        s.ExecSQL(QStringLiteral("insert into Parameters(ID, Name) values (1, 'Quality'), (2, 'Speed, rpm')"));
        s.ExecSQL(QStringLiteral("insert into ParamsValue(TypeID, ParamValue) values (1, 'good'), (1, 'poor'), (2, '33'), (2, '45')"));
        s.ExecSQL(QStringLiteral("insert into PlaceValue(Value, \"Type\") values ('Shelf', '1'), ('Шкаф', '1'), ('top', '2'), ('3', '2')"));
        for (int i = 0; i < bands.size(); ++i)
            s.ExecSQL(QStringLiteral("insert into Bands(BandID, Band) values (?, ?)"), {i + 1, bands[i]});
        int song = 0;
        // There are 300 discs, and only disc 7 is the two-sided "Abbey Road".
        for (int d = 1; d <= 300; ++d) {
            const bool lp = d == 7;
            // Other discs get type 1..3 and state 2 only when d%9 is 0 (the bool adds 1). Years
            // run 1960..2019, and CDDBSN is written as 8 hex digits. For example, d=8 gives
            // "Альбом №8 — "Led Zeppelin" 50%_".
            s.ExecSQL(QStringLiteral("insert into CD(DiscID, InfoID, DiscNum, Name, TypeID, PublisherID, GenreID, StateID, "
                                     "FormatID, \"Year\", \"Time\", CDDBSN, PatternSide1, PatternSide2, DateRecord, DateOut, Cover) "
                                     "values (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {d, QString::number(d),
                       lp ? QStringLiteral("Abbey Road") : QStringLiteral("Альбом №%1 — \"%2\" 50%_").arg(d).arg(bands[d % bands.size()]),
                       lp ? 2 : 1 + d % 3, 1 + d % 3, 1 + d % 4, 1 + (d % 9 == 0), 1, 1960 + d % 60, QStringLiteral("47:1%1").arg(d % 10),
                       QStringLiteral("%1").arg(0x940aac00 + d, 8, 16, QLatin1Char('0')),
                       lp ? QVariant(QStringLiteral("YEX 749-1")) : QVariant(), lp ? QVariant(QStringLiteral("YEX 750-1")) : QVariant(),
                       lp ? QVariant(QStringLiteral("1969-07-01")) : QVariant(), lp ? QVariant(QStringLiteral("1969-09-26")) : QVariant(),
                       lp ? QVariant(cover) : QVariant()});
            // SongIDs run on across discs, so they stay unique: discs 1..6 take 1..18, and the
            // LP's 20 tracks take 19..38.
            const int tracks = lp ? 20 : 3;
            for (int n = 1; n <= tracks; ++n) {
                ++song;
                // LP track titles cycle by n%3. Every other disc gets "Песня d/n".
                const QString title = lp ? QStringLiteral("%1. %2").arg(n).arg(n % 3 == 0 ? QStringLiteral("Here Comes the Sun 'live'")
                                                                          : n % 3 == 1 ? QStringLiteral("Группа крови — 100%_")
                                                                                       : QStringLiteral("Come Together"))
                                         : QStringLiteral("Песня %1/%2").arg(d).arg(n);
                s.ExecSQL(QStringLiteral("insert into Songs(SongID, Song, \"Time\", \"Year\") values (?, ?, ?, ?)"),
                          {song, title, QStringLiteral("3:%1").arg(10 + n * 2), 1969});
                // BandID 1+d%11 is the same band whose name went into the disc title, since band
                // i+1 is bands[i].
                s.ExecSQL(QStringLiteral("insert into Cr_Bands(SongID, BandID) values (?, ?)"), {song, 1 + d % bands.size()});
                // LP tracks are numbered 1..10 on each side: n=11 gives Number 1 on side "2".
                // One-sided discs get a null Side.
                s.ExecSQL(QStringLiteral("insert into Cr_CD(SongID, DiscID, Number, Side, \"Time\") values (?, ?, ?, ?, ?)"),
                          {song, d, lp ? (n - 1) % 10 + 1 : n, lp ? QVariant(n <= 10 ? "1" : "2") : QVariant(),
                           QStringLiteral("3:%1").arg(10 + n * 2)});
            }
        }
        // Parameters and places are seeded only for disc 7, the disc the editor opens on.
        s.ExecSQL(QStringLiteral("insert into CrossParam(DiscID, TypeID, ParamValue) values (7, 1, 'good'), (7, 2, '33')"));
        s.ExecSQL(QStringLiteral("insert into Places(DiscID, Place, \"Position\") values (7, 'Shelf', 'top'), (7, 'Шкаф', '3')"));
        t.Commit();
        s.Close();
    }
    disc::RunForm(7, nullptr);
    disc::TCDForm *form = disc::G().CDForm;
    if (!form)
        return 1;
    disc::TCDDM *dm = disc::G().CDDM;
    // Disc 7 is made current, ContentsActive is set and tblDiscAfterScroll is called by hand, all
    // before the editor is constructed.
    dm->MainQuery->Locate(QStringLiteral("DiscID"), 7);
    dm->ContentsActive = true;
    dm->tblDiscAfterScroll();
    {
        // The editor lives on the stack in this block, so it is destroyed before DestroyForm.
        disc::TEdCDForm f(form);
        f.show();
        // processEvents lets the shown window lay out and paint before it is grabbed.
        app.processEvents();
        f.grab().save(QDir(out).filePath(QStringLiteral("discedit-contents.png")));
        // The change handler is called by hand after the index is set.
        f.cmbSideView->setCurrentIndex(2);
        f.cmbSideViewChange();
        app.processEvents();
        f.grab().save(QDir(out).filePath(QStringLiteral("discedit-side2.png")));
        // Page 1 of the editor is shown for the third picture.
        f.PageControl1->setCurrentIndex(1);
        app.processEvents();
        f.grab().save(QDir(out).filePath(QStringLiteral("discedit-more.png")));
        f.close();
    }
    disc::DestroyForm();
    return 0;
}
