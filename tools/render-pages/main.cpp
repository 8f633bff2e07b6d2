// render-pages: every view of the app in every state, as PNG files, without a desktop.

#include "Disk_Sorvik/kit/theme/Typography.h"
#include "tools/render-pages/RenderPages.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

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

    // A private runtime folder when the session has none, as Qt wants one.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    sorvik::render::installWarningCounter();
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    sorvik::Typography::applyToApplication();
    return sorvik::render::renderPages(*options);
}
