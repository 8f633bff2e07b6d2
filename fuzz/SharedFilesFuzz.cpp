// The files of the shared container that the monitor, the tray panel, the widget host and the
// activity page read, and the settings file they share: the input stands as each of them in turn.
#include "fuzz/FuzzFiles.h"
#include "shared/files/SharedFiles.h"
#include "shared/settings/FileSettingsStore.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace sorvik;
    SharedFiles files;
    files.directory = fuzz::scratchFolder() / "container";
    for (const std::string_view name :
         { SharedFiles::summaryName, SharedFiles::activityName, SharedFiles::historyName, SharedFiles::monitorName,
           SharedFiles::dailyActivityName, SharedFiles::hourlyActivityName, SharedFiles::appActivityName })
        fuzz::writeFile(files.directory / name, data, size);
    (void)files.readSummary();
    (void)files.readActivity();
    (void)files.readHistory();
    (void)files.readMonitorState();
    (void)files.readDailyActivity();
    (void)files.readHourlyActivity();
    (void)files.readAppActivity();

    const auto settings = fuzz::scratchFolder() / "settings";
    fuzz::writeFile(settings / "shared.json", data, size);
    FileSettingsStore store(settings, "shared");
    for (const char *key : { "MenuBarTab", "AppearanceMode", "a", "" })
        (void)store.value(key);
    return 0;
}
