#pragma once
// A fake engine: a shell script checked against its own hash, so runs of it go through the real check
// before they start.

#include "shared/process/OneShotRunner.h"
#include "tests/support/FakeScript.h"

#include <string>

namespace sorvik::test {

struct EngineScript
{
    FakeScript script;
    OneShotRunner::Command command;

    // "@DIR@" in the body stands for the script's folder ($0 names the descriptor it runs from).
    explicit EngineScript(std::string body)
        : script(std::move(body), "engine")
    {
        command.executable = script.path;
        command.rules.sha256 = script.sha256;
    }
    std::string file(const char *name) const { return script.file(name); }
};

} // namespace sorvik::test
