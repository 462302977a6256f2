// The picture window over a blob field: one window per plug-in, sized to the picture, the
// "No Image" panel for records without one, gone (and forgotten) when closed.
#include "kit/notes/UPreview.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/widgets/DBImage.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QtTest>

using namespace kit;
using namespace platform::db;

namespace {

QByteArray jpeg(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG");
    return bytes;
}

} // namespace

class TestPreview : public QObject {
    Q_OBJECT
private slots:
    void previewFollowsRecord()
    {
        QTemporaryDir dir;
        TSession session;
        session.OpenFile(dir.filePath(QStringLiteral("pics.db")), true);
        session.ExecSQL(QStringLiteral("create table Pics (ID integer primary key, Image blob)"));
        session.ExecSQL(QStringLiteral("insert into Pics values (1, ?), (2, null), (3, ?)"),
                        {jpeg(120, 80), QByteArray("not a picture")});
        TQuery q(&session);
        q.SQL.Add(QStringLiteral("select * from Pics order by ID"));
        q.Open();
        TDataSource ds;
        ds.SetDataSet(&q);

        QWidget owner;
        QPointer<TfrmPreview> current;
        TfrmPreview *w = TfrmPreview::ShowPicture(current, TPreviewOption::OnPanel | TPreviewOption::KeepsPosition, &owner, &ds);
        QVERIFY(w);
        QCOMPARE(current.data(), w);
        QCOMPARE(w->windowTitle(), QStringLiteral("View")); // no language file beside the test program
        QVERIFY(w->DBJPEGImage1->HasPicture());
        QCOMPARE(w->DBJPEGImage1->Picture().size(), QSize(120, 80));
        QCOMPARE(w->size(), QSize(126, 86));

        q.Next();
        QVERIFY(!w->DBJPEGImage1->HasPicture());
        QVERIFY(!w->DBJPEGImage1->isVisible());
        q.Next(); // bytes that are no picture show nothing rather than failing
        QVERIFY(!w->DBJPEGImage1->HasPicture());

        // A second request shows the same window.
        QCOMPARE(TfrmPreview::ShowPicture(current, TPreviewOption::OnPanel | TPreviewOption::KeepsPosition, &owner, &ds), w);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(current.isNull());
    }

    void translatedAudioVariant()
    {
        QTemporaryDir dir;
        const QString lng = dir.filePath(QStringLiteral("t.lng"));
        {
            QFile f(lng);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Preview]\nfrmPreview.Caption=Picture\nfrmPreview.Panel1.Caption=Nothing here\n");
        }
        TfrmPreview video(TPreviewOption::OnPanel | TPreviewOption::KeepsPosition, nullptr, lng);
        QCOMPARE(video.windowTitle(), QStringLiteral("Picture"));
        QCOMPARE(video.Panel1->text(), QStringLiteral("Nothing here"));
        TfrmPreview audio(TPreviewOptions(), nullptr, lng);
        QVERIFY(!audio.Panel1);
        // Above its owner only: a question from any other window is not hidden under it.
        QVERIFY(!(audio.windowFlags() & Qt::WindowStaysOnTopHint));
        QCOMPARE(audio.windowType(), Qt::Tool);
        // Without a picture it says so instead of showing an empty box.
        audio.show();
        QVERIFY(audio.lblNoPicture && audio.lblNoPicture->isVisible());
        QVERIFY(!audio.DBJPEGImage1->isVisible());
    }
};

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
