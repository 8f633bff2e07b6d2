// Damaged inputs the engine reads (saved scans, its state files) never crash it, hang it, or let it
// answer as if nothing were wrong; and serve keeps answering the requests after any of them.
#include "engine/scan/ScanIndex.h"
#include "engine/scan/UsageHistory.h"
#include "engine/upkeep/MaintenanceTasks.h"
#include "tests/engine/FixtureScan.h"
#include "tests/engine/ServeSession.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sys/stat.h>

namespace sorvik::engine {
namespace {
namespace fs = std::filesystem;

const std::set<std::string> kStatuses = { "ok", "complete", "partial", "failed", "not_found", "cancelled" };

class Fuzz : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.write("home/a/one.bin", std::string(9000, 'o'));
        dir.write("home/a/two.bin", std::string(9000, 'o'));
        dir.write("home/a/notes.txt", "notes");
        dir.write("home/.cache/pip/http/w", std::string(5000, 'p'));
        dir.write("home/code/web/package.json", "{}");
        dir.write("home/code/web/node_modules/x.js", std::string(3000, 'x'));
        dir.write("home/b/deep/er/file.dat", std::string(12000, 'd'));
        root = fs::canonical(dir / "home").string();
        data = dir / "data";
        environment = { { "HOME", root }, { "SORVIK_DATA_DIR", data.string() } };
        test::saveFixtureScan(root, data, test::folderScope(root));
        selection = dir.write("selection.json", Json::array({ root + "/a/missing.bin" }).dump()).string();
    }

    // Sends every request, then "version", and waits for each final line. Fails the test on a request
    // that gets no answer (a hang or a crash of the engine) and returns the answers by request.
    std::vector<Json> serveAll(test::ServeSession &serve, const std::vector<std::vector<std::string>> &requests)
    {
        std::vector<std::vector<std::string>> all = requests;
        all.push_back({ "version" });
        const std::uint64_t first = lastId + 1;
        lastId += all.size();
        for (std::size_t i = 0; i < all.size(); ++i)
            serve.send(Json { { "id", first + i }, { "args", all[i] } }.dump());
        std::vector<Json> answers(all.size());
        for (std::size_t done = 0; done < all.size();) {
            const auto line = serve.next(std::chrono::seconds(20));
            if (!line) {
                ADD_FAILURE() << "no answer within 20 s";
                return answers;
            }
            if (line->contains("event") || !(*line)["id"].is_number_unsigned())
                continue;
            const std::uint64_t id = (*line)["id"];
            if (id < first || id > lastId)
                continue;
            answers[id - first] = *line;
            ++done;
        }
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_TRUE(kStatuses.count(answers[i].value("status", std::string()))) << all[i][0] << ": " << answers[i];
        EXPECT_EQ(answers.back()["status"], "ok");
        answers.pop_back();
        return answers;
    }

    std::vector<std::vector<std::string>> scanQueries() const
    {
        return { { "report", "--path", root },
                 { "ls", root, "--path", root },
                 { "breakdown", "--path", root },
                 { "large", "--path", root },
                 { "large", "--folders", "--path", root },
                 { "top", "--path", root },
                 { "search", "o", "--no-save", "--path", root },
                 { "search", "--under", root + "/b", "--no-save", "--path", root },
                 { "duplicates", "--path", root },
                 { "apply", selection, "--path", root } };
    }

    test::TempDir dir;
    std::string root;
    fs::path data;
    std::string selection;
    std::map<std::string, std::string> environment;
    std::uint64_t lastId = 0;
};

// Random byte changes in every section of a saved scan, the header's offsets and the report included.
// A change the checksums do not cover by design (one made and sealed on purpose) may be answered from;
// any other is refused, never answered as if the sizes were right.
TEST_F(Fuzz, DamagedSavedScansAreRefusedWithoutCrashOrHang)
{
    const fs::path file = test::folderScope(root).indexFile(data);
    const std::string whole = test::readFile(file);
    ScanIndex::Header header;
    std::memcpy(&header, whole.data(), sizeof header);
    const auto layout = ScanIndex::layout(header, whole.size());
    ASSERT_TRUE(layout);
    struct Section
    {
        std::uint64_t from, to;
    };
    const Section sections[] = { { 0, sizeof header },
                                 { 16, offsetof(ScanIndex::Header, totalSize) }, // counts, widths and sizes
                                 { sizeof header, layout->names },              // the columns
                                 { layout->names, layout->restarts },
                                 { layout->restarts, layout->report },          // restarts, folders, root
                                 { layout->report, layout->total } };
    test::ServeSession serve({}, 4, environment);
    std::mt19937_64 random(20240611);
    for (int run = 0; run < 300; ++run) {
        std::string bytes = whole;
        const Section &section = sections[run % std::size(sections)];
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            const std::uint64_t at = section.from + random() % (section.to - section.from);
            bytes[at] = static_cast<char>(bytes[at] ^ static_cast<char>(1 + random() % 255));
        }
        const int seal = static_cast<int>(random() % 3); // 0: none, 1: the header, 2: header and body
        if (seal > 0)
            test::sealIndex(bytes, seal == 2);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

        const bool unchanged = bytes == whole; // a change the sealing put back
        const auto answers = serveAll(serve, scanQueries());
        if (HasFailure()) {
            ADD_FAILURE() << "run " << run << ", section " << run % std::size(sections) << ", seal " << seal;
            return;
        }
        if (unchanged || (seal == 2 && section.from >= sizeof header))
            continue; // an edit sealed on purpose: only crashes and hangs count
        for (std::size_t i = 0; i + 1 < answers.size(); ++i) // apply reads the scan too, checked below
            EXPECT_NE(answers[i]["status"], "ok") << "run " << run << ": " << scanQueries()[i][0] << " " << answers[i];
    }
}

// Replaces one value of a document with a value of another type.
void swapType(Json &document, std::mt19937_64 &random)
{
    const Json flat = document.flatten();
    if (flat.empty() || !flat.is_object()) {
        document = Json::object({ { "x", 1 } });
        return;
    }
    auto it = flat.begin();
    std::advance(it, static_cast<long>(random() % flat.size()));
    const Json others[] = { 7, -3, 2.5, "text", true, nullptr, Json::array({ 1 }), Json::object({ { "k", "v" } }) };
    Json replacement = others[random() % std::size(others)];
    if (replacement.type() == it.value().type())
        replacement = Json::array();
    document[Json::json_pointer(it.key())] = replacement;
}

// Each state file the engine keeps, damaged in the ways a disk, an editor or a bad copy does: the
// commands that read it answer, the file is set aside when it does not decode, and serve goes on.
TEST_F(Fuzz, DamagedStateFilesNeverStopTheEngine)
{
    test::ServeSession serve({}, 4, environment);
    // Let every state file be written once, so there is a good copy to damage.
    serveAll(serve,
             { { "exclude", "--", root + "/a/notes.txt" },
               { "search", "notes", "--path", root },
               { "review", "--refresh", "--path", root },
               { "history", "--record" } });
    serveAll(serve, { { "duplicates", "--path", root } });
    // Breakdowns are kept from drive scans only; two are enough to give history its categories.
    for (std::uint64_t at : { 1000u, 2000u }) {
        UsageHistory::Snapshot snapshot {
            at, "scan-" + std::to_string(at), { { "documents", at } }, { { "documents", "Documents" } }
        };
        ASSERT_TRUE(UsageHistory::recordSnapshot(data, snapshot, nullptr));
    }
    const struct
    {
        fs::path file;
        std::vector<std::vector<std::string>> readers;
    } files[] = {
        { data / "exclusions.json",
          { { "findings", "--path", root },
            { "exclude", "--", root + "/b" },
            { "apply", selection, "--path", root } } },
        { data / "duplicates.json", { { "apply", selection, "--path", root } } },
        { data / "searches.json", { { "search", "one", "--path", root } } },
        { data / "review.json", { { "apply", selection, "--path", root } } },
        { data / "history/breakdowns.json", { { "history" } } },
        { data / "history/samples.jsonl", { { "history" }, { "history", "--record" } } },
    };
    std::mt19937_64 random(777);
    for (const auto &f : files) {
        const std::string good = test::readFile(f.file);
        ASSERT_FALSE(good.empty()) << f.file;
        const Json goodJson = Json::parse(good, nullptr, false);
        std::vector<std::pair<std::string, std::string>> damages = {
            { "deep nesting", std::string(100000, '[') + std::string(100000, ']') },
            { "cut short", good.substr(0, good.size() / 2) },
            { "empty", "" },
            { "invalid UTF-8", "[\"a\xff\xfe\"]" },
        };
        for (int i = 0; i < 12 && !goodJson.is_discarded(); ++i) {
            Json changed = goodJson;
            swapType(changed, random);
            damages.emplace_back("wrong type", changed.dump());
        }
        for (int i = 0; i < 12; ++i) {
            std::string flipped = good;
            flipped[random() % flipped.size()] ^= static_cast<char>(1 + random() % 255);
            damages.emplace_back("a changed byte", flipped);
        }
        for (const auto &[what, bytes] : damages) {
            fs::remove(f.file);
            std::ofstream(f.file, std::ios::binary) << bytes;
            serveAll(serve, f.readers);
            ASSERT_FALSE(HasFailure()) << f.file << ": " << what;
        }
        fs::remove(f.file);
        fs::create_symlink("/dev/zero", f.file);
        serveAll(serve, f.readers);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(f.file.string() + ".damaged"))) << f.file << ": " << [&] {
            std::string names;
            for (const auto &e : fs::directory_iterator(f.file.parent_path()))
                names += e.path().filename().string() + " ";
            return names;
        }();
        fs::remove(f.file);
        ASSERT_EQ(::mkfifo(f.file.c_str(), 0600), 0);
        serveAll(serve, f.readers);
        ASSERT_FALSE(HasFailure()) << f.file << ": a pipe";
    }
}

// The record of maintenance runs is read by every user: damage there only loses that record.
TEST_F(Fuzz, DamagedMaintenanceRecordsOnlyLoseTheRecord)
{
    const fs::path file = dir / "runs.json";
    const MaintenanceTasks tasks({ file }, [](const auto &) { return ToolResult {}; });
    std::mt19937_64 random(99);
    const Json good = Json::parse(R"({"fonts":{"time_ms":5,"result":"done"},"dns":{"time_ms":1,"result":"failed"}})");
    for (int i = 0; i < 40; ++i) {
        Json changed = good;
        swapType(changed, random);
        std::ofstream(file, std::ios::trunc) << (i % 4 == 3 ? std::string(50000, '[') : changed.dump());
        EXPECT_NO_THROW((void)tasks.list()) << changed.dump();
    }
}

} // namespace
} // namespace sorvik::engine
