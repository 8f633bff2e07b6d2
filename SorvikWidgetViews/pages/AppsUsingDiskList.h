#pragma once
// The apps, tools and services reading or writing the disk right now, one row each with its icon,
// name, the app it runs under and its read and write rates, in the order and number the live table
// gives them. It says when the table is still measuring, and that only the user's own processes are
// seen.

#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "shared/activity/AppDiskUse.h"

#include <QWidget>

#include <vector>

namespace sorvik {

class AppsUsingDiskList : public QWidget
{
    Q_OBJECT
public:
    // A rate below this many bytes per second shows as a dash.
    static constexpr double quietRate = 1000;

    AppsUsingDiskList(const std::vector<AppDiskUse::Row> &apps, bool measuring, const WidgetPalette &palette,
                      QWidget *parent = nullptr);

    static QString rateText(double bytesPerSecond);
    static QString accessibleText(const AppDiskUse::Row &row);
};

} // namespace sorvik
