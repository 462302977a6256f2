// The cover picture box of the item editors (book, cassette, audio disc, album), driven through
// its buttons: a JPEG file is stored byte for byte when the editor saves, a file that is no JPEG
// is refused with a message and stores nothing, Clear removes the stored picture at once, View
// shows it in the picture window. The language file names the box's buttons.
#include "fixtures/OpenWindows.h"

#include "kit/editors/PictureBox.h"
#include "kit/notes/UPreview.h"

#include "platform/core/Settings.h"
#include "platform/widgets/DBImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QPushButton>

using namespace editingtest;

namespace {

struct Editor {
    const char *catalogue, *window;
    const char *table, *field, *where;
    const char *load, *clear, *view; // the buttons' texts in english.lng; no view: no button
};

const Editor kEditors[] = {
    {"books", "book", "Books", "Image", "ID = 1", "Load...", "Clear", "View"},
    {"video", "cassette", "Cassette", "Image", "ID = 1", "Choose...", "Clear", "View"},
    {"cd", "disc", "CD", "Cover", "DiscID = 1", "Choose...", "Clear", ""},
    {"cd", "album", "Albums", "Cover", "AlbumID = 2", "Load...", "Clear", ""},
};

const Editor *editorNamed(const QString &name)
{
    for (const Editor &e : kEditors)
        if (name == QLatin1String(e.catalogue) + QLatin1Char(' ') + QLatin1String(e.window))
            return &e;
    return nullptr;
}

QByteArray pictureBytes(const QColor &colour, const char *format)
{
    QImage img(24, 16, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// An editor over its record, shown and active, and its picture box on the page in front.
struct Shown {
    Opened o;
    const Editor *e = nullptr;
    kit::TPictureBox *box = nullptr;
};

// The editor named editor over its record, with stored (when not empty) as its picture.
void openBox(Shown &s, const QString &editor, const QByteArray &stored)
{
    s.e = editorNamed(editor);
    QVERIFY(s.e);
    const Editor &e = *s.e;
    Opened &o = s.o;
    if (!stored.isEmpty())
        o.moreRows = [&](cataloguetest::CatalogueFolder &c) {
            c.exec({QStringLiteral("update \"%1\" set \"%2\" = X'%3' where %4")
                        .arg(QLatin1String(e.table), QLatin1String(e.field), QString::fromLatin1(stored.toHex()),
                             QLatin1String(e.where))});
        };
    open(o, QLatin1String(e.catalogue), QLatin1String(e.window));
    QVERIFY(o.window);
    o.window->show();
    o.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(o.window));
    s.box = o.window->findChild<kit::TPictureBox *>();
    QVERIFY(s.box);
    showPageOf(s.box);
}

platform::ScriptedUiService &uiOf(Shown &s) { return static_cast<cataloguetest::CatalogueFolder *>(s.o.folder)->ui; }

// The editor's picture as stored.
QVariant stored(Shown &s)
{
    return s.o.folder->value(QStringLiteral("select \"%1\" from \"%2\" where %3")
                                 .arg(QLatin1String(s.e->field), QLatin1String(s.e->table), QLatin1String(s.e->where)));
}

} // namespace

class TestCoverPictures : public QObject {
    Q_OBJECT
private slots:
    void loadFile_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("refused");
        for (const Editor &e : kEditors) {
            const QString name = QLatin1String(e.catalogue) + QLatin1Char(' ') + QLatin1String(e.window);
            QTest::addRow("%s jpeg", e.window) << name << "cover.jpg" << false;
            QTest::addRow("%s png named jpg", e.window) << name << "png cover.jpg" << true;
            QTest::addRow("%s text", e.window) << name << "notes.jpg" << true;
            QTest::addRow("%s empty file", e.window) << name << "empty.jpeg" << true;
        }
    }
    // Load, then the editor closes (which saves its record): the file's own bytes are stored,
    // or, for a file that is no JPEG, a message names it and the stored picture stays.
    void loadFile()
    {
        QFETCH(QString, editor);
        QFETCH(QString, file);
        QFETCH(bool, refused);
        const QByteArray before = pictureBytes(Qt::darkGreen, "JPEG");
        Shown s;
        openBox(s, editor, before);
        QVERIFY(s.box);
        kit::TPictureBox *box = s.box;
        QVERIFY(box->Image->HasPicture());
        QByteArray bytes;
        if (file == QLatin1String("cover.jpg"))
            bytes = pictureBytes(Qt::darkCyan, "JPEG");
        else if (file == QLatin1String("png cover.jpg"))
            bytes = pictureBytes(Qt::darkCyan, "PNG");
        else if (file == QLatin1String("notes.jpg"))
            bytes = "Не картинка: 100% _x_ \"quoted\"";
        const QString path = writeFile(QDir(s.o.folder->dir.path()).filePath(file), bytes);
        QVERIFY(!path.isEmpty());
        platform::ScriptedUiService &ui = uiOf(s);
        ui.pushText(path);
        QTest::mouseClick(box->Load, Qt::LeftButton);
        QCOMPARE(ui.requests.size(), 1 + (refused ? 1 : 0));
        const platform::UiRequest &dialog = ui.requests.first();
        QCOMPARE(dialog.kind, platform::UiRequest::OpenFile);
        QCOMPARE(dialog.filter, QStringLiteral("JPEG files (*.jpg *.jpeg)"));
        if (refused) {
            QCOMPARE(ui.messages(), QStringList{QStringLiteral("\"%1\" is not a JPEG picture.").arg(path)});
            QCOMPARE(box->Image->PictureBytes(), before);
        } else {
            QCOMPARE(ui.messages(), QStringList());
            QCOMPARE(box->Image->PictureBytes(), bytes);
        }
        s.o.window->close();
        QCOMPARE(ui.messages().size(), refused ? 1 : 0);
        QCOMPARE(stored(s).toByteArray(), refused ? before : bytes);
    }

    void storedPicture_data()
    {
        QTest::addColumn<QString>("editor");
        for (const Editor &e : kEditors)
            QTest::newRow(e.window) << QLatin1String(e.catalogue) + QLatin1Char(' ') + QLatin1String(e.window);
    }
    // An editor over a stored picture: the box's buttons take their texts from the editor's
    // section of the language file; View, where the editor has it, shows the picture in the
    // picture window; a cancelled file dialog changes nothing; Clear removes the picture at once.
    void storedPicture()
    {
        QFETCH(QString, editor);
        const QByteArray picture = pictureBytes(Qt::blue, "JPEG");
        Shown s;
        openBox(s, editor, picture);
        QVERIFY(s.box);
        const Editor &e = *s.e;
        kit::TPictureBox *box = s.box;
        QCOMPARE(box->Load->text(), QLatin1String(e.load));
        QCOMPARE(box->Clear->text(), QLatin1String(e.clear));
        QCOMPARE(box->View != nullptr, *e.view != 0);
        QPointer<kit::TfrmPreview> preview;
        if (box->View) {
            QCOMPARE(box->View->text(), QLatin1String(e.view));
            QTest::mouseClick(box->View, Qt::LeftButton);
            preview = s.o.window->findChild<kit::TfrmPreview *>();
            QVERIFY(preview);
            QVERIFY(preview->isVisible());
            QCOMPARE(preview->DBJPEGImage1->PictureBytes(), picture);
        }
        platform::ScriptedUiService &ui = uiOf(s);
        ui.pushCancel();
        QTest::mouseClick(box->Load, Qt::LeftButton);
        QCOMPARE(box->Image->PictureBytes(), picture);
        QTest::mouseClick(box->Clear, Qt::LeftButton);
        QVERIFY(!box->Image->HasPicture());
        QVERIFY(stored(s).isNull());
        s.o.window->close();
        QCOMPARE(ui.messages(), QStringList());
        QVERIFY(stored(s).isNull());
        QTRY_VERIFY(!preview || !preview->isVisible());
    }

    // An author's photo in the books reference lists takes a JPEG as the cover boxes do: the
    // file's bytes go into the current photo row; an empty or other file is refused with its
    // name and every photo stays.
    void authorPhoto_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("refused");
        QTest::newRow("jpeg") << "photo.jpg" << false;
        QTest::newRow("png named jpg") << "png photo.jpg" << true;
        QTest::newRow("empty file") << "empty.jpeg" << true;
    }
    void authorPhoto()
    {
        QFETCH(QString, file);
        QFETCH(bool, refused);
        const QByteArray before = pictureBytes(Qt::darkGreen, "JPEG");
        Opened o;
        o.moreRows = [&](cataloguetest::CatalogueFolder &c) {
            c.exec({QStringLiteral("insert into AUTHIMG(AuthorID, NPP, Image) select ID, 1, X'%1' from AUTHORS")
                        .arg(QString::fromLatin1(before.toHex()))});
        };
        open(o, QStringLiteral("books"), QStringLiteral("spr"));
        QVERIFY(o.window);
        o.window->show();
        o.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(o.window));
        auto *load = o.window->findChild<QPushButton *>(QStringLiteral("cmdFindImage"));
        QVERIFY(load);
        showPageOf(load);
        QVERIFY(load->isVisible());
        const int photos = o.folder->count(QStringLiteral("AUTHIMG"));
        QVERIFY(photos > 0);
        QByteArray bytes;
        if (file == QLatin1String("photo.jpg"))
            bytes = pictureBytes(Qt::darkCyan, "JPEG");
        else if (file == QLatin1String("png photo.jpg"))
            bytes = pictureBytes(Qt::darkCyan, "PNG");
        const QString path = writeFile(QDir(o.folder->dir.path()).filePath(file), bytes);
        QVERIFY(!path.isEmpty());
        auto &ui = static_cast<cataloguetest::CatalogueFolder *>(o.folder)->ui;
        ui.pushText(path);
        QTest::mouseClick(load, Qt::LeftButton);
        QVERIFY(!ui.requests.isEmpty());
        QVERIFY2(!ui.requests.first().filter.contains(QLatin1String("(*)")), qPrintable(ui.requests.first().filter));
        const QString same = QStringLiteral("select count(*) from AUTHIMG where Image = X'%1'");
        if (refused) {
            QCOMPARE(ui.messages(), QStringList{QStringLiteral("\"%1\" is not a JPEG picture.").arg(path)});
            QCOMPARE(o.folder->value(same.arg(QString::fromLatin1(before.toHex()))).toInt(), photos);
        } else {
            QCOMPARE(ui.messages(), QStringList());
            QCOMPARE(o.folder->value(same.arg(QString::fromLatin1(bytes.toHex()))).toInt(), 1);
            QCOMPARE(o.folder->value(same.arg(QString::fromLatin1(before.toHex()))).toInt(), photos - 1);
        }
        o.window->close();
    }

    // The book card's file dialog opens in the folder of the last picture loaded there.
    void bookCardRemembersFolder()
    {
        Shown s;
        openBox(s, QStringLiteral("books book"), QByteArray());
        QVERIFY(s.box);
        kit::TPictureBox *box = s.box;
        const QString folder = QDir(s.o.folder->dir.path()).filePath(QStringLiteral("Обложки 100%"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = writeFile(folder + QStringLiteral("/cover.jpg"), pictureBytes(Qt::gray, "JPEG"));
        QVERIFY(!path.isEmpty());
        platform::ScriptedUiService &ui = uiOf(s);
        ui.pushText(path);
        QTest::mouseClick(box->Load, Qt::LeftButton);
        ui.pushCancel();
        QTest::mouseClick(box->Load, Qt::LeftButton);
        QCOMPARE(ui.requests.size(), 2);
        QCOMPARE(ui.requests.last().dir, folder + QLatin1Char('/'));
        QCOMPARE(platform::Settings().ReadString(QStringLiteral("LastPathImage"), QString()), folder + QLatin1Char('/'));
        s.o.window->close();
        QCOMPARE(ui.messages(), QStringList());
    }
};

QTEST_MAIN(TestCoverPictures)
#include "test_cover_pictures.moc"
