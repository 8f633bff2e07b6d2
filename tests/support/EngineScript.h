#pragma once
// A fake engine: a shell script checked against its own hash, so runs of it go through the real check
// before they start.

#include "shared/process/OneShotRunner.h"
#include "tests/support/TempDir.h"

#include <string>

namespace sorvik::test {

struct EngineScript
{
    TempDir dir;
    OneShotRunner::Command command;

    // "@DIR@" in the body stands for the script's folder ($0 names the descriptor it runs from).
    explicit EngineScript(std::string body);
    std::string file(const char *name) const { return (dir / name).string(); }
};

} // namespace sorvik::test
