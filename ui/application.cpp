#include "application.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "accessible.h"
#include "looks.h"
#include "picture.h"
#include "style.h"
#include "windowpolicy.h"

namespace ziruded {

void setUpApplication(QApplication& app) {
    windowPolicy();  // chosen first: on X11 the window manager's names are answered while the windows are built
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.ziruded.Ziruded"));
    QIcon icon;
    for (const char* size : {"48", "128"})
        icon.addPixmap(readBuiltInImage(QStringLiteral(":/icon/%1.bmp").arg(QLatin1String(size)), "BMP"));
    QApplication::setWindowIcon(icon);
    QApplication::setStyle(new GameStyle);  // the same scroll bar and frames on every desktop
    // The light colours the layout was drawn for, whatever the desktop's scheme; after the style,
    // which would otherwise bring its own.
    QApplication::setPalette(looks::lightPalette());
    // French texts for Qt's own menus (copy, paste...). The application owns the translator: it
    // is used for as long as the application runs.
    auto* qtFrench = new QTranslator(&app);
    if (qtFrench->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtFrench);
    else
        delete qtFrench;
    installAccessibleRoles();
    setUpWindowSystem(app);
}

}  // namespace ziruded
