#pragma once
// What the engine answers saved under tests/fixtures/engine hold, for the stores' tests that use them.

#include "tests/SorvikKit/EngineFixture.h"

#include "SorvikKit/records/ScanReport.h"

#include <string>

namespace sorvik::test {

// Paths the saved answers name: pip's and npm's caches (findings.json, clean.json) and GIMP's Flatpak
// (apps.json, app.json, uninstall.json).
inline const std::string kPip = "/home/ana/.cache/pip";
inline const std::string kNpm = "/home/ana/.npm/_cacache";
inline const std::string kGimp = "/var/lib/flatpak/app/org.gimp.GIMP";

// The saved report of a drive scan.
inline ScanReport driveReport()
{
    return json::decode<ScanReport>(engineLine("scan-report.json"));
}

} // namespace sorvik::test
