#pragma once
// The file pages' stores on a manual executor and a scripted engine, with their lists written to a
// folder of the rig's own, in one offscreen QApplication with texts in US English; and the file
// actions the views hand out, recorded instead of performed.

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/QtApplication.h"
#include "tests/support/ScriptedEngine.h"
#include "tests/support/TempDir.h"

#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/files/DuplicatesStore.h"
#include "SorvikKit/files/LargeFilesStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/records/SelectionFile.h"
#include "SorvikKit/shell/AccessStore.h"
#include "SorvikUI/files/FileActions.h"
#include "shared/settings/MemorySettingsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

// Texts print as text when an expectation fails.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QVariant &value, std::ostream *out)
{
    *out << value.toString().toStdString();
}

namespace sorvik::test {

class FilesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ensureQtApplication<QApplication>();
    }

    void TearDown() override
    {
        // Alerts left open by a test close with it.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox *>(window))
                delete window;
        }
    }

    // Runs the engine's answers and the views' posted work until both are quiet.
    void run()
    {
        for (int round = 0; round < 10; ++round) {
            executor.runUntilIdle();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The engine ready and the fixture's saved scan of the drive loaded.
    void loadReport()
    {
        engine.script("report", engineLine("report.json"));
        this->engineStore.start();
        scan.loadSaved();
        run();
    }

    // A newer saved scan arrives while the page is out of sight, so nothing on the page reloads for it.
    void newerReportOutOfSight(QWidget &page)
    {
        page.hide();
        engine.script("report", with(engineLine("report.json"), "/scan_id", "newer"));
        scan.loadSaved();
        run();
        ASSERT_EQ(scan.report()->scanId, std::optional<std::string>("newer"));
    }

    // The confirmation alert on screen, if any.
    static QMessageBox *alert()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    // Presses the alert's confirming button.
    static void confirm()
    {
        QMessageBox *box = alert();
        ASSERT_TRUE(box);
        QTest::mouseClick(box->findChild<QAbstractButton *>(QStringLiteral("confirm")), Qt::LeftButton);
    }

    // The paths in the list the last `apply` was given.
    std::vector<std::string> applied() const
    {
        const std::string list = readFile(engine.last("apply").args.at(1));
        std::vector<std::string> paths;
        for (const auto &entry : json::parse(list))
            paths.push_back(entry.get<std::string>());
        return paths;
    }

    FileActions actions()
    {
        return { [this](const QStringList &paths) { shownInFiles << paths; },
                 [this](const QString &path) {
                     previewed << path;
                 } };
    }

    ManualExecutor executor;
    ScriptedEngine engine { executor };
    FakeClock clock;
    MemorySettingsStore settings;
    JobCenter jobs;
    EngineStore engineStore { engine.client(), executor, clock, &jobs };
    ScanStore scan { engine.client(), settings, executor, clock, &jobs };
    AccessStore access { engine.client(), settings, executor };
    TempDir lists;
    CleanupStore cleanup { engine.client(), scan, executor, lists.path() };
    DuplicatesStore duplicates { engine.client(), scan, cleanup, settings, executor };
    LargeFilesStore large { engine.client(), settings, executor, clock, &cleanup };
    QStringList shownInFiles;
    QStringList previewed;
};

inline QString labelText(const QWidget *root, const char *name)
{
    const auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

} // namespace sorvik::test
