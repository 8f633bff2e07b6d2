#pragma once
// The panel's views are tested in one QApplication (offscreen, as ctest sets it), with texts in US
// English and days in Berlin's calendar, whatever the machine running the tests says.

#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "SorvikWidgetViews/panel/PanelLabel.h"
#include "SorvikWidgetViews/panel/RunsLabel.h"
#include "shared/core/Clock.h"
#include "tests/support/QtApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QTest>
#include <QTimeZone>
#include <QWidget>

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <chrono>

namespace sorvik::test {

inline const char *kZone = "Europe/Berlin";

// The two looks the views are drawn in.
inline const WidgetPalette kLightPalette(Look::light);
inline const WidgetPalette kDarkPalette(Look::dark);

class ViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ensureQtApplication<QApplication>();
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(kZone));
    }

    // A Wednesday afternoon in Berlin.
    static SystemTime now()
    {
        return SystemTime(std::chrono::milliseconds(
            QDateTime(QDate(2025, 3, 12), QTime(14, 30), QTimeZone(kZone)).toMSecsSinceEpoch()));
    }
};

// The texts of every visible-by-name child, whichever label kind shows them.
inline QString textOf(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *runs = qobject_cast<const RunsLabel *>(widget))
        return runs->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return widget ? widget->accessibleName() : QString();
}

inline QWidget *child(const QWidget *root, const QString &name)
{
    return root->findChild<QWidget *>(name);
}

inline QList<QWidget *> children(const QWidget *root, const QString &name)
{
    return root->findChildren<QWidget *>(name);
}

inline QString text(const QWidget *root, const QString &name)
{
    return textOf(child(root, name));
}

inline QColor colorOf(const QWidget *widget)
{
    if (auto *label = qobject_cast<const PanelLabel *>(widget))
        return label->color();
    return {};
}

inline const QChar kMinus(0x2212);

} // namespace sorvik::test
