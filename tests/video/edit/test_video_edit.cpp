// Rules of the cassette and film editors without windows: cassette numbers, the name a cassette
// gets when a film is added, the return date of a state, label numbers, and the AVI header
// reader on files made by ffmpeg at test time.
#include "kit/editors/EditRules.h"
#include "kit/lending/Lending.h"
#include "video/AviInfo.h"
#include "video/EditLogic.h"
#include "video/VideoLogic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace reel;

namespace {

// Starts the program, waits with no time limit, and returns only its standard output with
// surrounding blanks trimmed; standard error is dropped. When status is given it receives the exit
// code, or -1 if the process did not end normally (for example, it crashed).
QString run(const QString &program, const QStringList &args, int *status = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    if (status)
        *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Both tools must be on the search path. Tests that need them check this with QVERIFY, so they
// fail rather than skip when a tool is missing.
bool haveFfmpeg()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty();
}

// A one-second AVI of the test picture with the given handler tag; audio first when asked.
QString makeAvi(const QString &dir, const QString &name, const QString &size, const QString &tag, bool audioFirst = false)
{
    // The output file sits in the given folder. Names are reused across runs in one temporary
    // folder, so the -y flag below lets ffmpeg overwrite an older file instead of stopping to ask.
    const QString out = dir + QLatin1Char('/') + name;
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    // The sine input is given first so that, together with the maps below, the audio stream comes
    // before the video stream in the file. This is how a reader that assumes video is stream 0
    // gets tested.
    if (audioFirst)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:duration=1");
    args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
         << QStringLiteral("testsrc=size=%1:rate=5:duration=1").arg(size);
    // Mapping input 0's audio before input 1's video fixes the stream order in the output. The
    // audio is written as plain 16-bit PCM.
    if (audioFirst)
        args << QStringLiteral("-map") << QStringLiteral("0:a") << QStringLiteral("-map") << QStringLiteral("1:v")
             << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le");
    // The MS MPEG-4 v3 tags are refused on plain MPEG-4 video.
    const bool v3 = QStringList{QStringLiteral("div3"), QStringLiteral("div4"), QStringLiteral("mp43")}.contains(tag.toLower());
    // -vtag writes the given tag into the stream header whatever the encoder, so one encoder can
    // stand behind several handler tags, for example "divx" and "XVID".
    args << QStringLiteral("-c:v") << (v3 ? QStringLiteral("msmpeg4") : QStringLiteral("mpeg4")) << QStringLiteral("-vtag")
         << tag << out;
    int status = 0;
    run(QStringLiteral("ffmpeg"), args, &status);
    // An empty string means ffmpeg failed or left no file; callers check for it with QVERIFY
    // before reading.
    return status == 0 && QFileInfo::exists(out) ? out : QString();
}

// Asks ffprobe for the width and height of the first video stream as one CSV line with "x" between
// them, for example "320x240", which is the same form the reader stores in ScrSize.
QString probeSize(const QString &file)
{
    return run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                           QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                           QStringLiteral("stream=width,height"), QStringLiteral("-of"),
                                           QStringLiteral("csv=p=0:s=x"), file});
}

// Overwrites four bytes at the given offset with the value in little-endian order, the byte order
// AVI headers use. A failed open is recorded as a test failure but returns only from this helper.
void patch32(const QString &file, qint64 at, quint32 value)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    f.seek(at);
    // Low byte first: 0x12345678 is written as the bytes 78 56 34 12.
    const char b[4] = {char(value & 0xff), char(value >> 8 & 0xff), char(value >> 16 & 0xff), char(value >> 24 & 0xff)};
    f.write(b, 4);
}

// Marker values that no real read produces. A failing ReadAviHeader call must leave every field of
// its output exactly like this, which untouched() checks field by field.
const TAviInfo kUntouched{QStringLiteral("size"), QStringLiteral("picture"), QStringLiteral("codec")};

bool untouched(const TAviInfo &i)
{
    return i.FileSize == kUntouched.FileSize && i.ScrSize == kUntouched.ScrSize && i.Codec == kUntouched.Codec;
}

} // namespace

// Every test slot shares one temporary folder, and its files stay until the object goes away.
// command therefore relies on the bad-wave.wav that notVideo leaves behind, and Qt runs the slots
// in their declared order.
class TestVideoEdit : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Rows show the rule: a value of at most nine characters that is all digits once trimmed is
    // right-aligned to ten characters, so "42" gets eight leading blanks. Anything with a
    // non-digit, or ten or more characters, is kept as typed, and empty stays empty.
    void cassetteNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("two digits") << "42" << "        42";
        QTest::newRow("empty stays empty") << "" << "";
        QTest::newRow("nine") << "123456789" << " 123456789";
        // Blanks typed around the digits are dropped before padding, so " 42 " ends up the same as
        // "42".
        QTest::newRow("digits with blanks typed") << " 42 " << "        42";
        QTest::newRow("ten unchanged") << "ABCDEFGHIJ" << "ABCDEFGHIJ";
        QTest::newRow("eleven unchanged") << "12345678901" << "12345678901";
        QTest::newRow("letters as typed") << "V-001" << "V-001";
        QTest::newRow("cyrillic as typed") << "Б-7" << "Б-7";
    }
    void cassetteNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(PadCassetteNumber(typed), stored);
    }

    // The answer column also says whether the callback may run: -1 means it must not be called.
    // Trimmed names that are not empty get "/" and the film title appended on "yes". An empty name
    // takes the title without asking when AddEmpty is set.
    void nameAfterAdd_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("addEmpty");
        QTest::addColumn<bool>("addQuery");
        QTest::addColumn<int>("answer"); // -1: must not be asked, 0 no, 1 yes
        QTest::addColumn<QString>("result"); // "=" unchanged
        QTest::newRow("empty, AddEmpty: no question") << "" << true << true << -1 << "Solaris";
        QTest::newRow("empty, AddEmpty only") << "" << true << false << -1 << "Solaris";
        QTest::newRow("empty, asked, yes") << "" << false << true << 1 << "Solaris";
        QTest::newRow("empty, asked, no") << "" << false << true << 0 << "=";
        QTest::newRow("Best, yes") << "Best" << true << true << 1 << "Best/Solaris";
        QTest::newRow("Best with blanks, yes") << "  Best " << false << true << 1 << "Best/Solaris";
        QTest::newRow("Best, no") << "Best" << true << true << 0 << "=";
        QTest::newRow("Best, no questions") << "Best" << true << false << -1 << "=";
        QTest::newRow("nothing set") << "" << false << false << -1 << "=";
    }
    void nameAfterAdd()
    {
        QFETCH(QString, name);
        QFETCH(bool, addEmpty);
        QFETCH(bool, addQuery);
        QFETCH(int, answer);
        QFETCH(QString, result);
        int asked = 0;
        // The callback counts its calls and says yes only when the row's answer is 1, so a row
        // marked -1 catches any unwanted question.
        const auto r = kit::NameAfterAdd(name, QStringLiteral("Solaris"), addEmpty, addQuery, [&] {
            ++asked;
            return answer == 1;
        });
        // Exactly one question is expected whenever the row gives an answer, and none otherwise.
        QCOMPARE(asked, answer < 0 ? 0 : 1);
        // "=" stands for no change, meaning an empty optional. Otherwise value_or supplies a
        // visible placeholder, so a missing value shows up clearly in a failed comparison.
        if (result == QLatin1String("="))
            QVERIFY(!r.has_value());
        else
            QCOMPARE(r.value_or(QStringLiteral("<none>")), result);
    }

    // A state equal to the default gives a null return date; any other state gives the date passed
    // in. A null state counts as 0, so it only matches a default of 0.
    void stateRule_data()
    {
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<int>("defaultState");
        QTest::addColumn<bool>("today");
        QTest::newRow("default state: no date") << QVariant(1) << 1 << false;
        QTest::newRow("other state: today") << QVariant(2) << 1 << true;
        QTest::newRow("default 3, chosen 3") << QVariant(3) << 3 << false;
        QTest::newRow("null state counts as 0") << QVariant() << 1 << true;
        QTest::newRow("null state, default 0") << QVariant() << 0 << false;
    }
    void stateRule()
    {
        QFETCH(QVariant, state);
        QFETCH(int, defaultState);
        QFETCH(bool, today);
        // A fixed date keeps the comparison independent of the clock.
        const QDate d(2026, 12, 14);
        const QVariant r = kit::ReturnDateForState(state, defaultState, d);
        if (today)
            QCOMPARE(r.toDate(), d);
        else
            QVERIFY(r.isNull());
    }

    // Blanks are trimmed first. Digit strings shorter than six characters are then zero-padded to
    // six, so "       123" becomes "123" and then "000123". Seven digits stay as they are, and
    // text containing letters is trimmed but not padded.
    void labelNumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("printed");
        QTest::newRow("three digits") << "       123" << "000123";
        QTest::newRow("five") << "12345" << "012345";
        QTest::newRow("six") << "123456" << "123456";
        QTest::newRow("seven unchanged") << "1234567" << "1234567";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("letters as typed") << " ab " << "ab";
        QTest::newRow("letters and digits as typed") << "V-001" << "V-001";
        QTest::newRow("stored padded letters") << "     V-001" << "V-001";
    }
    void labelNumber()
    {
        QFETCH(QString, number);
        QFETCH(QString, printed);
        QCOMPARE(LabelNumber(number), printed);
    }

    // The text is the byte count divided by 1048576, with two decimals, right-aligned in eight
    // characters. 1572864 bytes is 1.5, shown as "    1.50". 123456789012 bytes is about
    // 117737.57, whose nine characters are kept whole rather than cut.
    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("10 MiB") << qint64(10 * 1024 * 1024) << "   10.00";
        QTest::newRow("1.5 MiB") << qint64(1572864) << "    1.50";
        QTest::newRow("empty") << qint64(0) << "    0.00";
        QTest::newRow("wider than eight") << qint64(123456789012LL) << "117737.57";
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // A comma locale must not change the separator.
        const QLocale old;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString got = AviSizeText(bytes);
        QLocale::setDefault(old);
        QCOMPARE(got, text);
    }

    // Letter case decides some names: lower-case "divx" and "mp43" get descriptive names, while
    // "DivX", "DIVX" and "MP43" come back unchanged. The "div2" tag is named the same in either
    // case.
    void codecNames_data()
    {
        QTest::addColumn<QByteArray>("fourcc");
        QTest::addColumn<QString>("name");
        QTest::newRow("div2") << QByteArray("div2") << "MS MPEG4 v2";
        QTest::newRow("DIV2") << QByteArray("DIV2") << "MS MPEG4 v2";
        QTest::newRow("DIV3") << QByteArray("DIV3") << "DivX;-) MPEG4 v3";
        QTest::newRow("div4") << QByteArray("div4") << "DivX;-) MPEG4 v4";
        QTest::newRow("DIV5") << QByteArray("DIV5") << "DivX;-) MPEG4 v5";
        QTest::newRow("divx") << QByteArray("divx") << "DivX 4";
        QTest::newRow("DivX mixed case") << QByteArray("DivX") << "DivX";
        QTest::newRow("DIVX") << QByteArray("DIVX") << "DIVX";
        QTest::newRow("mp43") << QByteArray("mp43") << "Microcrap MPEG4 v3";
        QTest::newRow("MP43") << QByteArray("MP43") << "MP43";
        QTest::newRow("XVID") << QByteArray("XVID") << "XVID";
        QTest::newRow("zero bytes") << QByteArray(4, '\0') << "";
    }
    void codecNames()
    {
        QFETCH(QByteArray, fourcc);
        QFETCH(QString, name);
        QCOMPARE(AviCodecName(fourcc), name);
    }

    // The codec column holds the name AviCodecName gives for the tag. The 1280x720 row checks that
    // a long picture size is stored whole, and the last row puts the audio stream before the
    // video.
    void aviFiles_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<bool>("audioFirst");
        QTest::newRow("DIV3 320x240") << "320x240" << "DIV3" << "DivX;-) MPEG4 v3" << false;
        QTest::newRow("div4 176x144") << "176x144" << "div4" << "DivX;-) MPEG4 v4" << false;
        QTest::newRow("divx 640x480") << "640x480" << "divx" << "DivX 4" << false;
        QTest::newRow("DivX 352x288") << "352x288" << "DivX" << "DivX" << false;
        QTest::newRow("XVID 720x576") << "720x576" << "XVID" << "XVID" << false;
        QTest::newRow("mp43 160x120") << "160x120" << "mp43" << "Microcrap MPEG4 v3" << false;
        QTest::newRow("wide picture shown whole") << "1280x720" << "XVID" << "XVID" << false;
        QTest::newRow("audio stream first") << "320x240" << "DIV3" << "DivX;-) MPEG4 v3" << true;
    }
    void aviFiles()
    {
        // A missing ffmpeg or ffprobe fails the test with this message rather than skipping it.
        QVERIFY2(haveFfmpeg(), "ffmpeg and ffprobe are needed (scripts/catalog.sh installs them)");
        QFETCH(QString, size);
        QFETCH(QString, tag);
        QFETCH(QString, codec);
        QFETCH(bool, audioFirst);
        // Each row gets its own file name, built from its size, tag and audio flag, so rows do not
        // overwrite each other.
        const QString file = makeAvi(m_dir.path(), QStringLiteral("%1-%2-%3.avi").arg(size, tag).arg(audioFirst), size, tag,
                                     audioFirst);
        QVERIFY(!file.isEmpty());
        TAviInfo info;
        QCOMPARE(ReadAviHeader(file, info), TAviRead::Ok);
        QCOMPARE(info.ScrSize, size);
        // ffprobe serves as an independent check of the picture size the reader found.
        QCOMPARE(info.ScrSize, probeSize(file));
        QCOMPARE(info.Codec, codec);
        // FileSize must be exactly the size text of the file's real length: eight characters with
        // a decimal point.
        QCOMPARE(info.FileSize, AviSizeText(QFileInfo(file).size()));
        QCOMPARE(info.FileSize.size(), 8);
        QVERIFY(info.FileSize.contains(QLatin1Char('.')));
    }

    // Growing the file to an exact length makes the expected size text known in advance. Because
    // only the end of the file changes, the header still parses as before.
    void exactSizes()
    {
        QVERIFY(haveFfmpeg());
        const QString file = makeAvi(m_dir.path(), QStringLiteral("padded.avi"), QStringLiteral("320x240"), QStringLiteral("DIV3"));
        QVERIFY(!file.isEmpty());
        for (const auto &[bytes, text] : {std::pair<qint64, QString>{10 * 1024 * 1024, QStringLiteral("   10.00")},
                                          std::pair<qint64, QString>{1572864, QStringLiteral("    1.50")}}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The file must be smaller than the target, because resize is used to grow it. The
            // second target, 1.5 MiB, is smaller than the first, which is why a fresh file is
            // copied in at the end of each pass.
            QVERIFY(f.size() < bytes);
            QVERIFY(f.resize(bytes));
            f.close();
            TAviInfo info;
            QCOMPARE(ReadAviHeader(file, info), TAviRead::Ok);
            QCOMPARE(info.FileSize, text);
            QCOMPARE(info.ScrSize, QStringLiteral("320x240"));
            QCOMPARE(info.Codec, QStringLiteral("DivX;-) MPEG4 v3"));
            QFile::remove(file);
            // If makeAvi fails it returns an empty name, the copy fails, and so does the test.
            QVERIFY(QFile::copy(makeAvi(m_dir.path(), QStringLiteral("padded2.avi"), QStringLiteral("320x240"),
                                        QStringLiteral("DIV3")),
                                file));
        }
    }

    // Each kind names one way of building a file that is not a usable video; notVideo builds each
    // one.
    void notVideo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("wave file") << "wave";
        QTest::newRow("truncated at 60 bytes") << "short";
        QTest::newRow("truncated in the stream list") << "cut";
        QTest::newRow("main header size past the end") << "hostile";
        QTest::newRow("main header size wraps") << "wrap";
        QTest::newRow("no video stream") << "audio";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("text file") << "text";
        QTest::newRow("JUNK instead of RIFF") << "junk";
        QTest::newRow("named pipe called .avi") << "pipe";
        QTest::newRow("folder called .avi") << "folder";
    }
    // Every kind must give NotVideo and leave info as the marker. For regular files, the bytes on
    // disk must not change either.
    void notVideo()
    {
        QVERIFY(haveFfmpeg());
        QFETCH(QString, kind);
        const QString dir = m_dir.path();
        QString file = dir + QStringLiteral("/bad-") + kind;
        int status = 0;
        // "wave" is a RIFF file of the WAVE kind. "audio" is a real AVI file that holds only an
        // audio stream and no video.
        if (kind == QLatin1String("wave") || kind == QLatin1String("audio")) {
            const QString ext = kind == QLatin1String("wave") ? QStringLiteral(".wav") : QStringLiteral(".avi");
            file += ext;
            run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                           QStringLiteral("lavfi"), QStringLiteral("-i"),
                                           QStringLiteral("sine=frequency=440:duration=0.2"), QStringLiteral("-c:a"),
                                           QStringLiteral("pcm_s16le"), file},
                &status);
            QCOMPARE(status, 0);
        } else if (kind == QLatin1String("pipe")) {
            // Nobody writes to it: opening it for reading would wait for ever.
            file += QStringLiteral(".avi");
            // The mode 0600 is read and write for the owner only; a result of 0 means the FIFO was
            // made.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            file += QStringLiteral(".avi");
            // A folder whose name ends in ".avi" must be refused like any other non-video path.
            QVERIFY(QDir().mkpath(file));
        } else if (kind == QLatin1String("empty") || kind == QLatin1String("text")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The text begins with "RIFF" but holds nothing else of an AVI file.
            if (kind == QLatin1String("text"))
                f.write("RIFF but not really an AVI file at all, only text in it............................\n");
        } else {
            const QString good = makeAvi(dir, QStringLiteral("good-%1.avi").arg(kind), QStringLiteral("320x240"),
                                         QStringLiteral("XVID"));
            QVERIFY(!good.isEmpty());
            QVERIFY(QFile::copy(good, file));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Reads the head of the copy to pick up the main header's size.
            const QByteArray head = f.read(64 * 1024);
            f.close();
            // In a RIFF AVI, bytes 24–27 hold the "avih" chunk id and bytes 28–31 its length, so s
            // is the size of the main header, whose data starts at byte 32.
            const qint64 s = qFromLittleEndian<quint32>(head.constData() + 28);
            if (kind == QLatin1String("short"))
                QVERIFY(f.resize(60));
            else if (kind == QLatin1String("cut"))
                QVERIFY(f.resize(32 + s + 20));
            else if (kind == QLatin1String("hostile"))
                patch32(file, 28, quint32(QFileInfo(file).size() + 100));
            else if (kind == QLatin1String("wrap"))
                patch32(file, 28, 0xFFFFFFF0u);
            else if (kind == QLatin1String("junk"))
                patch32(file, 0, qFromLittleEndian<quint32>("JUNK"));
        }
        // The pipe and the folder are not regular files: their bytes are neither read before nor
        // compared after. Opening the pipe would block.
        const bool plain = QFileInfo(file).isFile();
        const QByteArray before = [&] {
            QFile f(file);
            return plain && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        TAviInfo info = kUntouched;
        QCOMPARE(ReadAviHeader(file, info), TAviRead::NotVideo);
        QVERIFY(untouched(info));
        // Only regular files get the check that nothing was written.
        if (!plain)
            return;
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before); // never written
    }

    // A path that does not exist throws std::runtime_error instead of returning NotVideo, and info
    // is still left as the marker.
    void missingFileThrows()
    {
        TAviInfo info = kUntouched;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReadAviHeader(m_dir.path() + QStringLiteral("/none.avi"), info));
        QVERIFY(untouched(info));
    }

    void command()
    {
        QVERIFY(haveFfmpeg());
        // CATALOG_BUILD_DIR must come from the build as a string literal, since it is glued to the
        // path text here.
        const QString tool = QStringLiteral(CATALOG_BUILD_DIR "/bench/avi_info");
        QVERIFY2(QFileInfo::exists(tool), "build the avi_info target");
        const QString file = makeAvi(m_dir.path(), QStringLiteral("cmd.avi"), QStringLiteral("640x480"), QStringLiteral("divx"));
        int status = -1;
        const QString out = run(tool, {file}, &status);
        QCOMPARE(status, 0);
        // The tool prints three lines: the size text without padding, then the picture size, then
        // the codec name. mid(1) leaves out the first line, which is compared on its own below.
        QCOMPARE(out.split(QLatin1Char('\n')).mid(1), (QStringList{QStringLiteral("640x480"), QStringLiteral("DivX 4")}));
        QCOMPARE(out.split(QLatin1Char('\n')).first(), AviSizeText(QFileInfo(file).size()).trimmed());
        QProcess p;
        // This reuses the WAVE file that notVideo made in the shared folder; the tool must end
        // with a non-zero code and an error message.
        p.start(tool, {m_dir.path() + QStringLiteral("/bad-wave.wav")});
        p.waitForFinished(-1);
        QVERIFY(p.exitCode() != 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QLatin1String("is not a valid video file")));
    }
};

// The test runs with a QCoreApplication only, since nothing here needs widgets.
QTEST_GUILESS_MAIN(TestVideoEdit)
#include "test_video_edit.moc"
