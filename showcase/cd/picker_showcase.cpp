// Shows the song picker (songs and albums of a band with 300 songs, a typed filter) and the
// album editor, and saves a picture of each.
#include "showcase/ShowcaseFolder.h"
#include "cd/DataModule.h"
#include "cd/UCD.h"
#include "cd/UEdAlbumForm.h"
#include "cd/UMyVar.h"
#include "cd/UNewUnit.h"
#include "platform/core/Paths.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBGrid.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTabBar>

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
    {
        TSession s;
        s.OpenAlias(alias);
        // Band 1, "Аквариум", is credited with every song and album below. The other bands only
        // fill the list.
        const QStringList bands{"Аквариум", "The Beatles", "O'Connor & \"Sons\"", "100%_Pure", "Кино", "ДДТ",
                                "Pink Floyd", "Машина времени", "Ёлки", "Led Zeppelin"};
        for (int i = 0; i < bands.size(); ++i)
            s.ExecSQL(QStringLiteral("insert into Bands(BandID, Band) values (?, ?)"), {i + 1, bands[i]});
        const QStringList words{"Город", "Золотой", "Поезд", "в огне", "Rock'n'Roll", "Сны", "о чём-то", "большем",
                                "Day", "Night", "100%", "under_score", "Ёж", "\"Мама\"", "Трамвай", "Дождь"};
        // There is one disc, ID 1, which is located before the picker opens.
        s.ExecSQL(QStringLiteral("insert into CD(DiscID, InfoID, DiscNum, Name) values (1, 0, '1', 'Сборник')"));
        QImage cover(200, 200, QImage::Format_RGB32);
        cover.fill(QColor(40, 60, 120));
        {
            QPainter p(&cover);
            p.setPen(Qt::white);
            p.drawText(cover.rect(), Qt::AlignCenter, QStringLiteral("Radio Africa"));
        }
        QByteArray jpeg;
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        // Only album 1 gets this cover.
        cover.save(&buf, "JPG");
        // Twelve albums are all linked to band 1. Album 1 is "Радио Африка" with the cover. Time
        // is built from digits of a, so a=3 gives "43:03".
        for (int a = 1; a <= 12; ++a) {
            s.ExecSQL(QStringLiteral("insert into Albums(AlbumID, Album, \"Year\", \"Time\", Cover) values (?, ?, ?, ?, ?)"),
                      {a, a == 1 ? QStringLiteral("Радио Африка") : QStringLiteral("Альбом №%1 '%2'").arg(a).arg(words[a % words.size()]),
                       1980 + a, QStringLiteral("4%1:0%2").arg(a % 10).arg(a % 6), a == 1 ? QVariant(jpeg) : QVariant()});
            s.ExecSQL(QStringLiteral("insert into Cr_ABands(BandID, AlbumID) values (1, ?)"), {a});
        }
        for (int i = 1; i <= 300; ++i) {
            // Each title joins two words, plus " (live i)" on every fourth song. For example, i=3
            // gives "в огне большем", and i=4 gives "Rock'n'Roll Night (live 4)".
            const QString title = words[i % words.size()] + QLatin1Char(' ') + words[(i * 7 / 3) % words.size()] +
                                  (i % 4 == 0 ? QStringLiteral(" (live %1)").arg(i) : QString());
            s.ExecSQL(QStringLiteral("insert into Songs(SongID, Song, \"Time\", \"Year\") values (?, ?, ?, ?)"),
                      {i, title, QStringLiteral("%1:%2").arg(2 + i % 5).arg(10 + i % 50), 1980 + i % 30});
            s.ExecSQL(QStringLiteral("insert into Cr_Bands(SongID, BandID) values (?, 1)"), {i});
            // Only the first 120 songs sit on albums, ten per album: song 10 is track 10 of album
            // 1, and song 11 is track 1 of album 2.
            if (i <= 120)
                s.ExecSQL(QStringLiteral("insert into Cr_Albums(SongID, AlbumID, BandID, Number) values (?, ?, 1, ?)"),
                          {i, 1 + (i - 1) / 10, 1 + (i - 1) % 10});
        }
        s.Close();
    }
    disc::RunForm(7, nullptr);
    disc::TCDForm *form = disc::G().CDForm;
    if (!form)
        return 1;
    disc::TCDDM *dm = disc::G().CDDM;
    dm->MainQuery->Locate(QStringLiteral("DiscID"), 1);
    dm->ContentsActive = true;
    dm->tblDiscAfterScroll();
    // The band is set before the picker is constructed.
    disc::G().PickerBandID = 1;
    {
        disc::TNewUnitForm p(form);
        p.show();
        app.processEvents();
        p.grab().save(QDir(out).filePath(QStringLiteral("picker.png")));
        p.dbTitles->setFocus();
        // The first row is made current before the key presses are sent to dbTitles.
        p.dbTitles->setCurrentIndex(p.dbTitles->model()->index(0, 0));
        for (const QString &ch : {QStringLiteral("Г"), QStringLiteral("о")}) {
            // Each event carries only text with key code 0 and goes straight to dbTitles: first
            // "Г", then "о".
            QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, ch);
            QCoreApplication::sendEvent(p.dbTitles, &e);
        }
        // The new song name is set directly, without key events.
        p.eName->setText(QStringLiteral("Новая песня 'x'"));
        app.processEvents();
        p.grab().save(QDir(out).filePath(QStringLiteral("picker_filter.png")));
        // Row 0 is made current again before Delete is sent to dbTitles.
        p.dbTitles->setCurrentIndex(p.dbTitles->model()->index(0, 0));
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(p.dbTitles, &del);
        p.TabControl1->setCurrentIndex(1);
        app.processEvents();
        p.grab().save(QDir(out).filePath(QStringLiteral("picker_albums.png")));
        // The picker is closed by reject rather than accept.
        p.reject();
    }
    // Album 1, the one with the cover, is made current before the album editor is built.
    dm->tblAlbums->Locate(QStringLiteral("AlbumID"), 1);
    {
        disc::TEdAlbumForm e(form);
        e.show();
        app.processEvents();
        e.grab().save(QDir(out).filePath(QStringLiteral("album.png")));
        e.close();
    }
    disc::DestroyForm();
    return 0;
}
