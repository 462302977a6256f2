// The settings dialog choosing a font through the real font dialog, for looking at it by eye
// (not a test): the dialog as it opens (centred), the font dialog with its sizes, and the dialog
// with the chosen font.
//   options_font_showcase <output folder> [language file name]
#include "showcase/ShowcaseFolder.h"
#include "catalogs/Catalogues.h"
#include "host/options/UOption.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QScreen>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    showcase::ShowcaseFolder folder(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("english.lng"));
    for (const catalogs::CatalogueInfo &c : catalogs::kCatalogues)
        if (!folder.openCatalogue(QLatin1String(c.alias), QLatin1String(c.schemaFile)))
            return 1;
    QString curLanguage = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("english.lng");
    bool checkOnLoad[4] = {true, true, true, true};
    bool packOnCheck[4] = {};
    host::TOptionShared shared;
    shared.CurLanguage = &curLanguage;
    shared.CheckOnLoad = checkOnLoad;
    shared.PackOnCheck = packOnCheck;
    shared.Found = {true, true, true, true};
    host::TOptionForm form(shared);
    form.show();
    QApplication::processEvents();
    // The whole screen with the dialog where it opened.
    QPixmap screen = form.screen()->grabWindow(0);
    if (screen.isNull() || screen.size().isEmpty())
        screen = form.grab();
    screen.save(QDir(out).filePath(QStringLiteral("options-opened.png")));
    QTimer::singleShot(200, [&] {
        auto *chooser = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!chooser || chooser == &form)
            return;
        if (auto *size = chooser->findChild<QComboBox *>(QStringLiteral("size")))
            size->setCurrentIndex(size->count() - 1);
        if (auto *bold = chooser->findChild<QCheckBox *>(QStringLiteral("bold")))
            bold->setChecked(true);
        QApplication::processEvents();
        chooser->grab().save(QDir(out).filePath(QStringLiteral("font-dialog.png")));
        chooser->accept();
    });
    QMetaObject::invokeMethod(&form, [&] { form.bFontClick(); }, Qt::QueuedConnection);
    QTimer::singleShot(1500, [&] {
        form.grab().save(QDir(out).filePath(QStringLiteral("options-after-font.png")));
        form.reject();
    });
    app.exec();
    return 0;
}
