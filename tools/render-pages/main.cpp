// render-pages: every view of the app in every state, as PNG files, without a desktop.

#include "SorvikUI/theme/AppStyle.h"
#include "SorvikUI/theme/Typography.h"
#include "tools/render-pages/RenderPages.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <unicode/locid.h>

#include <cstdio>

#include <unicode/locid.h>

namespace {

// The offscreen platform's description of one 1920 x 1080 screen (in pixels of the chosen scale).
QString desktopScreen(const QTemporaryDir &folder, int scale)
{
    const QString path = folder.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral(R"({"screens": [{"name": "render", "width": %1, "height": %2}]})")
                       .arg(1920 * scale)
                       .arg(1080 * scale)
                       .toUtf8());
    return path;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto options = sorvik::render::RenderOptions::parse(arguments);
    if (!options) {
        std::fputs(sorvik::render::RenderOptions::usage(), stderr);
        return 2;
    }
    // Scale and platform must be chosen before the application exists.
    qputenv("QT_SCALE_FACTOR", QByteArray::number(options->scale));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A desktop-sized screen (the offscreen default is 800 x 600): dialogs size themselves from it, a
    // message box wraps its text at a width taken from the screen.
    QTemporaryDir scratch;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && scratch.isValid())
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(desktopScreen(scratch, options->scale)));
    // Dates and times read the same on every machine.
    qputenv("TZ", "UTC");

    // A private runtime folder when the session has none, as Qt wants one.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    sorvik::render::installWarningCounter();
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Numbers and dates formatted by ICU too, whatever LANG the machine has.
    UErrorCode icuStatus = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), icuStatus);
    QApplication::setStyle(new sorvik::AppStyle);
    sorvik::Typography::applyToApplication();
    return sorvik::render::renderPages(*options);
}
