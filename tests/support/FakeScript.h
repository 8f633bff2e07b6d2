#pragma once
// A shell script standing in for a program of ours or of the system, in a folder of its own. "@DIR@" in
// the body stands for that folder (a script run from a descriptor cannot find it through $0). Its
// SHA-256 lets it pass the same checks as the real engine.

#include "tests/support/TempDir.h"

#include <string>

namespace sorvik::test {

struct FakeScript
{
    TempDir dir;
    std::string path;
    std::string sha256;

    explicit FakeScript(std::string body, std::string_view name = "script");

    // A file in the script's folder, for the script and the test to talk through.
    std::string file(std::string_view name) const { return (dir / name).string(); }
};

} // namespace sorvik::test
