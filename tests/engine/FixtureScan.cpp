/*
 * Runs engine commands inside the test process with variables the test supplies. EngineEnv::run
 * gives each command a new CommandContext and returns its final line; saveFixtureScan goes through
 * it and throws when the scan's status is neither ok nor complete. sealIndex works apart from
 * them, on the bytes of an index held in memory.
 */
#include "tests/engine/FixtureScan.h"

#include "engine/core/CommandTable.h"
#include "engine/scan/IndexChecksum.h"
#include "engine/scan/ScanIndex.h"

#include <xxhash.h>

#include <cstring>

#include <stdexcept>

namespace sorvik::test {
namespace fs = std::filesystem;
using namespace sorvik::engine;

engine::ScanScope folderScope(const fs::path &root)
{
    ScanScope scope;
    scope.kind = ScanScope::Kind::Path;
    scope.root = fs::canonical(root).string();
    return scope;
}

void sealIndex(std::string &bytes, bool body)
{
    ScanIndex::Header h;
    if (bytes.size() < sizeof h)
        return;
    std::memcpy(&h, bytes.data(), sizeof h);
    if (body)
        h.bodyChecksum = IndexChecksum::of(bytes.data() + sizeof h, bytes.size() - sizeof h, 1);
    // The hash is taken with its own field at zero, and after bodyChecksum is set because it
    // covers that field too.
    h.headerChecksum = 0;
    h.headerChecksum = XXH3_64bits(&h, sizeof h);
    std::memcpy(bytes.data(), &h, sizeof h);
}

void saveFixtureScan(const fs::path &root, const fs::path &dataDir, const ScanScope &scope)
{
    // The engine's own scan, as the app runs it before any query.
    EngineEnv env;
    env.vars = { { "SORVIK_DATA_DIR", dataDir.string() }, { "HOME", root.string() } };
    const Json line = env.run({ "scan", "--path", scope.root });
    if (line["status"] != "ok" && line["status"] != "complete")
        throw std::runtime_error("scan: " + line.dump());
}

Json EngineEnv::run(std::vector<std::string> args, const std::atomic<bool> *cancel)
{
    CommandContext ctx;
    ctx.args.assign(args.begin() + 1, args.end());
    ctx.environment = vars;
    ctx.cancelFlag = cancel;
    ctx.fromApp = true; // the app's requests over serve
    // Cleared first, so progress holds the lines of the latest run only.
    progress.clear();
    ctx.progressSink = [this](const Json &line) {
        progress.push_back(line);
    };
    const Answer answer = runCommand(ctx, args.front());
    return finalLine(answer, args.front());
}

} // namespace sorvik::test
