// The four catalogue plug-ins loaded side by side from the program folder, as the program loads
// them: every write made in one catalogue's window lands in that catalogue's own database.
#include "catalogs/Catalogues.h"
#include "host/schema/DatabaseCheck.h"
#include "platform/core/Paths.h"
#include "platform/db/Db.h"

#include "fixtures/PluginModule.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const char *const kModules[catalogs::kCatalogueCount] = {"pln_leaf.so", "pln_reel.so", "pln_disc.so", "pln_drive.so"};

// A loaded plug-in keeps its own copy of the message service, which a test cannot script: any box
// it shows is written down and closed, so that a fault ends the test instead of hanging it.
class ModalCatcher : public QObject {
public:
    QStringList texts;
    ModalCatcher()
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            auto *box = qobject_cast<QMessageBox *>(w);
            texts << (box ? box->text() : w->objectName());
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// Every row of every table of a catalogue's database with a text column equal to text.
int rowsHolding(const QString &alias, const QString &text)
{
    platform::db::TSession s;
    s.OpenAlias(alias);
    int found = 0;
    for (const QString &table : s.TableNames()) {
        QSqlQuery q(s.database());
        if (!q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table)))
            continue;
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                if (q.value(i).typeId() == QMetaType::QString && q.value(i).toString() == text)
                    ++found;
    }
    s.Close();
    return found;
}

QWidget *topLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

class TestCataloguesTogether : public QObject {
    Q_OBJECT
private slots:
    void everyWriteLandsInItsOwnCatalogue()
    {
        QTemporaryDir dir;
        const QString prog = dir.filePath(QStringLiteral("prog"));
        QDir().mkpath(prog);
        for (const char *f : {"english.lng", "russian.lng"})
            QFile::copy(QStringLiteral(CATALOG_SOURCE_DIR "/data/") + QLatin1String(f), prog + QLatin1Char('/') + QLatin1String(f));
        platform::setProgramDir(prog);
        for (const catalogs::CatalogueInfo &c : catalogs::kCatalogues) {
            platform::db::setAliasFolder(QLatin1String(c.alias), dir.filePath(QLatin1String(c.folder)));
            QVERIFY(host::CheckDatabase(QStringLiteral(CATALOG_SOURCE_DIR "/data/") + QLatin1String(c.schemaFile),
                                        QLatin1String(c.alias), false, false));
        }

        ModalCatcher boxes;
        QProgressBar bar;
        bar.setRange(0, 100);
        std::vector<std::unique_ptr<cataloguetest::PluginModule>> modules;
        // All four open, one after the other, each with its reference lists.
        for (int n = 1; n <= catalogs::kCatalogueCount; ++n) {
            modules.push_back(std::make_unique<cataloguetest::PluginModule>(QLatin1String(kModules[n - 1])));
            const QString error = modules.back()->load();
            QVERIFY2(error.isEmpty(), qPrintable(error));
            modules.back()->run(nullptr, nullptr, nullptr, catalogs::referenceListMode(n), &bar, nullptr);
        }
        // Then a name added in each window, the first catalogue's last of all opened.
        const QStringList lists{QStringLiteral("SprFormB"), QStringLiteral("SprFormV"), QStringLiteral("SprFormCD"),
                                QStringLiteral("SprFormData")};
        for (int n = 1; n <= catalogs::kCatalogueCount; ++n) {
            QWidget *window = topLevel(lists[n - 1]);
            QVERIFY2(window, qPrintable(lists[n - 1]));
            auto *name = window->findChild<QLineEdit *>(QStringLiteral("eName"));
            auto *add = window->findChild<QPushButton *>(QStringLiteral("cmdAdd"));
            QVERIFY(name && add);
            name->setFocus();
            QTest::keyClicks(name, QStringLiteral("Written in catalogue %1").arg(n));
            QVERIFY(add->isEnabled());
            QTest::mouseClick(add, Qt::LeftButton);
            // Enter in the name box adds as the button does.
            name->setFocus();
            name->clear();
            QTest::keyClicks(name, QStringLiteral("Entered in catalogue %1").arg(n));
            QTest::keyClick(name, Qt::Key_Return);
            QVERIFY(window->isVisible());
        }
        // The program closes: every plug-in destroys its windows and is unloaded.
        for (auto &m : modules) {
            m->destroy();
            QVERIFY(m->lib.unload());
        }
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList());

        for (int n = 1; n <= catalogs::kCatalogueCount; ++n)
            for (int other = 1; other <= catalogs::kCatalogueCount; ++other)
                for (const char *what : {"Written in catalogue %1", "Entered in catalogue %1"}) {
                    const QString text = QString::fromLatin1(what).arg(n);
                    QVERIFY2(rowsHolding(catalogs::catalogueAlias(other), text) == (n == other ? 1 : 0),
                             qPrintable(text + QStringLiteral(" in catalogue %1").arg(other)));
                }
        for (const catalogs::CatalogueInfo &c : catalogs::kCatalogues)
            platform::db::deleteAlias(QLatin1String(c.alias));
        platform::setProgramDir(QString());
    }
};

QTEST_MAIN(TestCataloguesTogether)
#include "test_catalogues_together.moc"
