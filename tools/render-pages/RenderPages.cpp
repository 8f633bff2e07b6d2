/*
 * Turns a command line into PNG files and an exit status. RenderOptions::parse() checks the flags;
 * renderPages() walks the chosen looks and, within a look, the list of renders, and renderOne()
 * sets the look, builds, shows, waits, grabs and saves. Qt's messages arrive separately through
 * countWarnings(), which shares g_warnings and g_current with that loop, so
 * installWarningCounter() has to run before renderPages() for warnings to affect the result.
 */
#include "tools/render-pages/RenderPages.h"

#include "SorvikUI/appearance/AppLook.h"
#include "platform/DesktopAppearance.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace sorvik::render {
namespace {

constexpr int kReadyTimeoutMs = 15000;

int g_warnings = 0;
// The file name of the picture in progress, empty between pictures; it lets countWarnings() say
// which view a message came from.
QString g_current;

// The offscreen platform says this for every window whose layout sets a minimum size: it tells of
// the platform, not of a view.
bool isOffscreenNotice(const QString &message)
{
    // Windows that stay above others are raised when shown, and popovers take the keyboard, which the
    // offscreen platform cannot do.
    return message == QLatin1String("This plugin does not support propagateSizeHints()") ||
        message == QLatin1String("This plugin does not support raise()") ||
        message == QLatin1String("This plugin does not support grabbing the keyboard");
}

void countWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (isOffscreenNotice(message))
        return;
    // Debug and info messages are still printed below but do not make the run fail.
    if (type != QtDebugMsg && type != QtInfoMsg)
        ++g_warnings;
    const QString where = g_current.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(g_current);
    std::fprintf(stderr, "render-pages: Qt said%s: %s\n", qPrintable(where), qPrintable(message));
}

QString lookName(Look look)
{
    return look == Look::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// Runs the event loop in three short passes, since handling one event, such as a layout request,
// can post others.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool waitUntilReady(const Render &render, QWidget *widget)
{
    if (!render.ready)
        return true;
    QDeadlineTimer deadline(kReadyTimeoutMs);
    // The condition is tested before the deadline, so ready() runs at least once. It is called
    // repeatedly and may change the widget, as the activity renders do.
    while (!render.ready(widget)) {
        if (deadline.hasExpired())
            return false;
        // Results from other threads reach the widget through the event loop, so waiting has to
        // keep it running; the short sleep stops the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    // Lets layout changes made by the last ready() call take effect before the grab.
    settle();
    return true;
}

// Returns an error text, or an empty one when the PNG was written.
QString renderOne(const Render &render, RenderContext &context, const QString &file)
{
    // The desktop and app look are shared by all renders, so they are set again before the builder
    // runs and a change made by an earlier view does not leak into this one.
    context.desktop.setHighContrast(false);
    // A still shows where every animation ends.
    context.desktop.setReducedMotion(true);
    context.appLook.setChoice(context.look == Look::dark ? AppearanceSetting::dark : AppearanceSetting::light);
    std::unique_ptr<QWidget> widget(render.build ? render.build(context) : nullptr);
    if (!widget)
        return QStringLiteral("built nothing");
    // Laid out and painted as if shown, with no platform window behind it.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->show();
    settle();
    if (!waitUntilReady(render, widget.get()))
        return QStringLiteral("not ready after %1 s").arg(kReadyTimeoutMs / 1000);
    const QPixmap picture = widget->grab();
    // Deleted while g_current is still set, so messages from the teardown carry this picture's
    // name.
    widget.reset();
    settle();
    if (picture.isNull())
        return QStringLiteral("grabbed an empty picture");
    if (!picture.save(file, "PNG"))
        return QStringLiteral("could not write %1").arg(file);
    return {};
}

} // namespace

const char *RenderOptions::usage()
{
    return "usage: render-pages --out DIR [--theme light|dark|both] [--scale 1|2] [--only PREFIX]\n"
           "Writes <view>-<state>-<light|dark>.png for every view and state (or those whose\n"
           "<view>-<state> starts with PREFIX). Exits non-zero when a view fails or Qt warns.\n";
}

std::optional<RenderOptions> RenderOptions::parse(const QStringList &arguments)
{
    RenderOptions options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &flag = arguments[i];
        if (flag == QLatin1String("--help") || flag == QLatin1String("-h"))
            return std::nullopt;
        // Every flag past this point takes a value, so the loop consumes arguments in pairs.
        // Asking for help returns nothing as well, but without an error line.
        if (i + 1 >= arguments.size()) {
            std::fprintf(stderr, "render-pages: %s needs a value\n", qPrintable(flag));
            return std::nullopt;
        }
        const QString value = arguments[++i];
        if (flag == QLatin1String("--out")) {
            options.out = value;
        } else if (flag == QLatin1String("--only")) {
            options.only = value;
        } else if (flag == QLatin1String("--theme") && value == QLatin1String("light")) {
            options.looks = { Look::light };
        } else if (flag == QLatin1String("--theme") && value == QLatin1String("dark")) {
            options.looks = { Look::dark };
        } else if (flag == QLatin1String("--theme") && value == QLatin1String("both")) {
            options.looks = { Look::light, Look::dark };
        } else if (flag == QLatin1String("--scale") && (value == QLatin1String("1") || value == QLatin1String("2"))) {
            options.scale = value.toInt();
        } else {
            // Reached by an unknown flag and also by a known one with a bad value, such as --scale
            // 3.
            std::fprintf(stderr, "render-pages: cannot use %s %s\n", qPrintable(flag), qPrintable(value));
            return std::nullopt;
        }
    }
    if (options.out.isEmpty()) {
        std::fprintf(stderr, "render-pages: --out DIR is required\n");
        return std::nullopt;
    }
    return options;
}

QString RenderContext::fixture(const QString &name, const QByteArray &contents) const
{
    // One fixed time for every fixture, so dates shown from a file read the same on every run.
    static const QDateTime kModified(QDate(2024, 3, 14), QTime(9, 30), Qt::UTC);
    const QString path = fixtures + QLatin1Char('/') + name;
    QFile file(path);
    // A file that already exists is left alone, so the first contents written under a name win,
    // and the second look reuses them.
    if (!QFileInfo::exists(path) && file.open(QIODevice::WriteOnly)) {
        file.write(contents);
        file.setFileTime(kModified, QFileDevice::FileModificationTime);
    }
    return path;
}

void installWarningCounter()
{
    qInstallMessageHandler(countWarnings);
}

int warningCount()
{
    return g_warnings;
}

int renderPages(const RenderOptions &options)
{
    if (!QDir().mkpath(options.out)) {
        std::fprintf(stderr, "render-pages: cannot create %s\n", qPrintable(options.out));
        return 1;
    }
    // Declared before the contexts that hold its path, and removed with its files when the run
    // returns.
    QTemporaryDir fixtures;
    platform::DesktopAppearance desktop;
    AppLook appLook(desktop);
    RenderList list;
    addAllRenders(list);

    int written = 0;
    int failed = 0;
    for (const Look look : options.looks) {
        RenderContext context { look, appLook, desktop, fixtures.path() };
        for (const Render &render : list.renders()) {
            // An empty prefix matches every name, so without --only nothing is skipped.
            if (!render.name().startsWith(options.only))
                continue;
            // With --out shots, the dark "activity" view in state "busy" goes to
            // shots/activity-busy-dark.png. Passing all three texts to one arg() call keeps a %1
            // inside a folder name from being replaced.
            const QString file = QStringLiteral("%1/%2-%3.png").arg(options.out, render.name(), lookName(look));
            g_current = QFileInfo(file).fileName();
            const QString error = renderOne(render, context, file);
            g_current.clear();
            if (error.isEmpty()) {
                ++written;
                continue;
            }
            ++failed;
            std::fprintf(stderr, "render-pages: %s: %s\n", qPrintable(QFileInfo(file).fileName()), qPrintable(error));
        }
    }
    std::printf("render-pages: wrote %d pictures to %s", written, qPrintable(QDir(options.out).absolutePath()));
    std::printf(", %d failed, %d Qt warnings\n", failed, warningCount());
    if (written == 0 && failed == 0)
        std::fprintf(stderr, "render-pages: nothing matches --only %s\n", qPrintable(options.only));
    // A run that wrote nothing also counts as failed, so a mistyped --only prefix does not pass
    // unnoticed.
    return failed == 0 && warningCount() == 0 && written > 0 ? 0 : 1;
}

} // namespace sorvik::render
