#pragma once
// The name the Overview's renders are filed under, whichever folder here draws them.

#include <QString>

namespace sorvik::render {

inline const QString kOverviewView = QStringLiteral("overview");

} // namespace sorvik::render
