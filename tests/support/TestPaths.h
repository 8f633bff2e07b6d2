#pragma once
// Where the tests find the checkout's fixtures and the programs the build made. The paths live in one
// generated file instead of every test's compile flags, so the tests compile alike in any clone.

#include <filesystem>

namespace sorvik::test {

struct TestPaths
{
    static std::filesystem::path source(); // the checkout
    static std::filesystem::path fixtures(); // tests/fixtures of the checkout
    static std::filesystem::path build(); // the build folder
    static std::filesystem::path bin(); // where the app is built
    static std::filesystem::path libexec(); // where the other programs are built
    static std::filesystem::path engine(); // the built sorvik in libexec/disk-sorvik
    static std::filesystem::path approvalPeer();
    static std::filesystem::path noticeReceiver();
    static std::filesystem::path instancePeer();
    static std::filesystem::path helperTestBuild();
    static std::filesystem::path helperStranger(); // a program that is not the app, for the helper's tests
    static std::filesystem::path packageProbe();
};

} // namespace sorvik::test
