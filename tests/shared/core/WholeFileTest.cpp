/*
 * Runs WholeFile::read against whatever each case puts at one fixed path, and compares either the
 * bytes or the reason for refusal. A case's make function creates the entry in a new temporary
 * folder, then the read is done with that case's options, so no case sees another's files.
 */
#include "shared/core/WholeFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace sorvik;
namespace fs = std::filesystem;

// Shared and state files are read without waiting and without following what was put in their place: a
// pipe, a device, a link (unless links are asked for) or a file beyond the limit is refused, and the
// caller learns why.
TEST(WholeFile, ReadsOnlyARegularFileInItsPlace)
{
    using Failure = WholeFile::Failure;
    struct Case
    {
        const char *what;
        std::function<void(test::TempDir &dir, const fs::path &file)> make;
        WholeFile::Options options;
        std::optional<std::string> bytes; // none: refused with failure
        // Looked at only when bytes is empty; the cases that succeed leave it at {}.
        Failure failure;
    };
    const auto write = [](const std::string &text) {
        return [text](test::TempDir &dir, const fs::path &file) {
            dir.write(file.filename().string(), text);
        };
    };
    const auto linkTo = [](const std::string &target) {
        return [target](test::TempDir &dir, const fs::path &file) {
            // An empty target means an ordinary file: target.json is written beside the link and
            // linked to. Other targets are used as given, which is how /dev/zero is reached.
            fs::create_symlink(target.empty() ? dir.write("target.json", "{}") : fs::path(target), file);
        };
    };
    const auto fifo = [](test::TempDir &, const fs::path &file) {
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    };
    // Following links changes only how the link itself is treated; what it leads to must still be
    // a regular file, so /dev/zero is refused either way. The limit is inclusive: ten bytes pass
    // with maxBytes 10 and fail with 9.
    const Case cases[] = {
        { "a regular file", write("{}"), {}, "{}", {} },
        { "nothing", [](test::TempDir &, const fs::path &) {}, {}, std::nullopt, Failure::missing },
        { "a pipe", fifo, {}, std::nullopt, Failure::notRegular },
        { "a pipe, links followed", fifo, { .followLinks = true }, std::nullopt, Failure::notRegular },
        { "a link to a file", linkTo(""), {}, std::nullopt, Failure::notRegular },
        { "a link to a file, links followed", linkTo(""), { .followLinks = true }, "{}", {} },
        { "a link to /dev/zero, links followed",
          linkTo("/dev/zero"),
          { .followLinks = true },
          std::nullopt,
          Failure::notRegular },
        { "a folder",
          [](test::TempDir &, const fs::path &file) { fs::create_directory(file); },
          {},
          std::nullopt,
          Failure::notRegular },
        { "a file over the limit", write("0123456789"), { .maxBytes = 9 }, std::nullopt, Failure::tooLarge },
        { "a file at the limit", write("0123456789"), { .maxBytes = 10 }, "0123456789", {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const fs::path file = dir / "activity.json";
        c.make(dir, file);
        Failure failure = Failure::missing;
        const auto read = WholeFile::read(file, c.options, &failure);
        // Stops the case on a mismatch, so that *c.bytes below is read only when it holds a value.
        ASSERT_EQ(read.has_value(), c.bytes.has_value());
        if (read)
            EXPECT_EQ(read->bytes, *c.bytes);
        else
            EXPECT_EQ(failure, c.failure);
    }
}
