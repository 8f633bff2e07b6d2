#pragma once
// Test helpers for engine commands: a saved scan of a fixture folder, and a way to run one command
// in-process with a fixture environment and get its final line.

#include "engine/core/CommandContext.h"
#include "engine/scan/ScanScope.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sorvik::test {

// Scans root with the engine's scan command and saves it as the index of `scope` in dataDir.
void saveFixtureScan(const std::filesystem::path &root, const std::filesystem::path &dataDir,
                     const engine::ScanScope &scope);
// The scope of a folder scan of root.
engine::ScanScope folderScope(const std::filesystem::path &root);

// Recomputes the checksums of a saved scan's bytes as a deliberate edit of the file would: the header's,
// and with body also the body's, so that only the checks beyond the checksums can notice the edit.
void sealIndex(std::string &bytes, bool body);

struct EngineEnv
{
    std::map<std::string, std::string> vars;
    std::vector<engine::Json> progress;

    // Runs `args` (args[0] is the command) and returns the final line as the runner writes it.
    engine::Json run(std::vector<std::string> args, const std::atomic<bool> *cancel = nullptr);
};

} // namespace sorvik::test
