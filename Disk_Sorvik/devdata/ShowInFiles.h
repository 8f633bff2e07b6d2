#pragma once
// How a page asks the desktop to show a file or folder in the file manager; tests and previews pass
// their own.

#include <QString>

#include <functional>

namespace sorvik {

using ShowInFiles = std::function<void(const QString &path)>;

} // namespace sorvik
