#pragma once
// What the host's tests share: one QApplication on the offscreen platform, a temporary container
// named through the environment as the host finds it, a fixed disk, and a clock and executor the
// test moves by hand.

#include "Disk_Sorvik_Widgets/timeline/LiveEntrySource.h"
#include "shared/files/SharedFilesReader.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TempDir.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace sorvik::test {

inline const VolumeCapacity kFixtureDisk { "Computer", 500'000'000'000, 153'000'000'000, std::nullopt };

class HostFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ensureQtApplication<QApplication>(); }

    std::filesystem::path containerPath() const { return m_dir / "state" / "com.qetra.DiskSorvik"; }
    SharedFiles container() const { return SharedFiles { containerPath() }; }

    LiveEntrySource source() const
    {
        LiveEntrySource source;
        source.groupInfoValue = "QT7XM2KP4N.com.qetra.DiskSorvik";
        source.environment = [folder = containerPath().string()](const std::string &name) {
            return name == "SORVIK_GROUP_CONTAINER" ? std::optional<std::string>(folder) : std::nullopt;
        };
        source.startupDisk = [] {
            return std::optional<VolumeCapacity>(kFixtureDisk);
        };
        // Read at every entry, where the host's reader would have read them by then.
        source.snapshot = [files = container()] {
            return SharedFilesReader::readNow(files);
        };
        return source;
    }

    TempDir m_dir;
    FakeClock m_clock;
    ManualExecutor m_executor;
};

} // namespace sorvik::test
