#pragma once
// Paths as the CLI and Agents page and the findings pages show them, with the user's home folder
// written as "~".

#include <QString>

namespace sorvik {

class HomePath
{
public:
    HomePath() = delete;

    // The home folder of this session.
    static QString home();
    // "~" for the home folder, "~/rest" inside it, any other path unchanged.
    static QString tilde(const QString &path);
    // Only paths inside the home folder take "~"; the home folder itself stays as it is.
    static QString tildeInside(const QString &path);
};

} // namespace sorvik
