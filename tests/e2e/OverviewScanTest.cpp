// The Overview end to end: the real app scans a small home folder at launch and its report shows the
// same total and file count as the engine's own saved report of that folder.

#include "tests/e2e/AppProcess.h"

#include "shared/core/JsonDecode.h"
#include "shared/text/Format.h"

#include <gtest/gtest.h>

using namespace sorvik;

TEST(OverviewEndToEnd, TheReportOfTheLaunchScanShowsTheEnginesTotals)
{
    test::AppProcess app;
    // A small home: files of several sizes in a few folders, one of them empty.
    app.home().write("Documents/notes.txt", std::string(1200, 'n'));
    app.home().write("Documents/Reports/2024.pdf", std::string(250'000, 'p'));
    app.home().write("Documents/Reports/2025.pdf", std::string(90'000, 'q'));
    app.home().write("Documents/Photos/beach.jpg", std::string(1'300'000, 'j'));
    app.home().mkdir("Documents/Empty");
    const std::string folder = app.home().path().string() + "/Documents";
    app.setPreference("DiskSorvikScope", "\"" + folder + "\"");
    app.start();

    ASSERT_TRUE(app.waitForLog(QStringLiteral("Page: Overview"))) << app.log().join('\n').toStdString();
    ASSERT_TRUE(app.waitForLog(QStringLiteral("The overview shows a report"))) << app.log().join('\n').toStdString();

    // The engine's own answer for the scope, read from the same data folder.
    const auto answer = app.runEngine({ QStringLiteral("report"), QStringLiteral("--path"),
                                        QString::fromStdString(folder), QStringLiteral("--json") });
    ASSERT_TRUE(answer);
    const json::Json report = json::parse(*answer);
    const auto files = report.at("metrics").at("files_seen").get<std::uint64_t>();
    const auto bytes = report.at("metrics").at("allocated_bytes").get<std::uint64_t>();
    EXPECT_EQ(files, 4u);
    EXPECT_GE(bytes, 1'641'200u) << "at least the bytes written";

    const QString shown = QString::fromStdString("The overview shows a report of " + Format::files(files) + " taking " +
                                                 Format::bytes(bytes) + ".");
    EXPECT_EQ(app.countLog(shown), 1) << app.log().filter(QStringLiteral("overview")).join('\n').toStdString();

    EXPECT_EQ(app.terminate(), 0);
    const QStringList qt = app.log().filter(QStringLiteral("[qt]"));
    EXPECT_EQ(qt.size(), qt.filter(QStringLiteral("This plugin does not support")).size())
        << qt.join('\n').toStdString();
}
