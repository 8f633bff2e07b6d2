#pragma once
// What a render's builder may use: the look it is drawn in, the app's look and the desktop's settings
// (reset before each render), and a folder for fixture files.

#include "SorvikUI/theme/Look.h"

#include <QByteArray>
#include <QString>

namespace sorvik {
class AppLook;
namespace platform {
class DesktopAppearance;
}
} // namespace sorvik

namespace sorvik::render {

struct RenderContext
{
    Look look = Look::light;
    AppLook &appLook;
    platform::DesktopAppearance &desktop;
    QString fixtures; // a folder that lives for the whole run

    // Writes a fixture file (once per run) and returns its path.
    QString fixture(const QString &name, const QByteArray &contents) const;
};

} // namespace sorvik::render
