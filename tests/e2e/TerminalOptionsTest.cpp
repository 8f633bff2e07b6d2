// Both programs run from a terminal with --help or --version: they print their answer and exit, with no
// display to open a window on and no running app to hand anything to.

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <regex>

using namespace sorvik;

TEST(ProgramsOnATerminal, AnswerHelpAndVersionAndExitWithoutADisplay)
{
    test::TempDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS" })
        env.remove(QString::fromLatin1(name));
    // A window would need this platform's display, which is not there.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), QString::fromStdString(home.path().string()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(home.path().string()));

    const auto app = test::TestPaths::bin() / "disk-sorvik";
    const auto engine = test::TestPaths::engine();
    const struct
    {
        std::filesystem::path program;
        QString option;
        std::vector<std::string> shows;
    } cases[] = {
        { app, QStringLiteral("--help"), { "^usage: disk-sorvik", "disksorvik://settings", "--version" } },
        { app, QStringLiteral("--version"), { "^disk-sorvik [0-9]+\\.[0-9]+\\.[0-9]+\n$" } },
        { engine, QStringLiteral("--help"), { "^usage: sorvik", "--version" } },
        { engine, QStringLiteral("--version"), { "^sorvik [0-9]+\\.[0-9]+\\.[0-9]+\n$" } },
    };
    for (const auto &c : cases) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QString::fromStdString(c.program.string()), { c.option });
        const std::string name = c.program.filename().string() + " " + c.option.toStdString();
        ASSERT_TRUE(process.waitForFinished(30'000)) << name << " did not exit";
        const std::string out = process.readAllStandardOutput().toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(process.exitCode(), 0) << name << ":\n" << process.readAllStandardError().toStdString();
        for (const auto &expected : c.shows)
            EXPECT_TRUE(std::regex_search(out, std::regex(expected))) << name << " lacks " << expected << ":\n" << out;
    }
}
