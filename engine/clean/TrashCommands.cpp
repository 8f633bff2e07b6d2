// empty-trash: lists the user's Trash folders, or with --yes deletes items from them.
#include "engine/clean/CleanupRun.h"
#include "engine/clean/TrashFolders.h"
#include "engine/clean/TrashItems.h"
#include "engine/core/ByteText.h"
#include "engine/core/CommandTable.h"
#include "engine/core/PathText.h"
#include "engine/core/TerminalText.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik::engine {

namespace {

// Makes the JSON answer and the terminal rows in one pass over the folders. Each Trash gets its
// own sum, and the grand totals are sums of those. TrashItems::list measures each folder
// separately, so a file hard-linked into two Trash folders counts in both.
Answer listTrash(const std::vector<TrashFolder> &folders, const CommandContext &ctx)
{
    Json trashes = Json::array();
    std::vector<std::vector<std::string>> rows;
    std::int64_t count = 0;
    std::uint64_t bytes = 0;
    for (const auto &trash : folders) {
        Json items = Json::array();
        std::uint64_t trashBytes = 0;
        const auto listed = TrashItems::list(trash);
        for (const auto &item : listed) {
            Json j { { "path", PathText::json(item.path) },
                     { "kind", item.kind },
                     { "allocated_bytes", item.allocatedBytes } };
            // An item without a readable deletion date gets no trashed_unix_ms key at all, while
            // the terminal row shows "?" in its place.
            if (item.trashedUnixMs)
                j["trashed_unix_ms"] = *item.trashedUnixMs;
            items.push_back(std::move(j));
            if (ctx.humanOutput)
                rows.push_back({ byteText(item.allocatedBytes),
                                 item.trashedUnixMs ? TerminalText::date(*item.trashedUnixMs) : std::string("?"),
                                 TerminalText::path(item.path) });
            trashBytes += item.allocatedBytes;
        }
        trashes.push_back({ { "name", trash.name },
                            { "path", PathText::json(trash.path) },
                            { "count", listed.size() },
                            { "allocated_bytes", trashBytes },
                            { "items", std::move(items) } });
        count += static_cast<std::int64_t>(listed.size());
        bytes += trashBytes;
    }
    Answer a = Answer::ok({ { "count", count }, { "allocated_bytes", bytes }, { "trashes", std::move(trashes) } });
    a.humanText = TerminalText::listing("Trash: " + std::to_string(count) + (count == 1 ? " item, " : " items, ") +
                                            byteText(bytes),
                                        std::move(rows), ctx.terminalWidth);
    return a;
}

// Removes an item's info file, and the folder-size cache that file managers rebuild when it is missing.
void forgetItem(const TrashFolder &trash, const std::string &name)
{
    // O_NOFOLLOW makes the open fail when info is itself a link, and then nothing is removed
    // through it. Unlinking relative to the descriptor keeps the removal in the folder that was
    // opened. Results are ignored: an item may have no info file, and that is no error.
    const int info = ::open((trash.path + "/info").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (info >= 0) {
        ::unlinkat(info, (name + ".trashinfo").c_str(), 0);
        ::close(info);
    }
    const int top = ::open(trash.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (top >= 0) {
        ::unlinkat(top, "directorysizes", 0);
        ::close(top);
    }
}

// Info files whose item is gone describe nothing; emptying the Trash takes them along.
void forgetMissingItems(const TrashFolder &trash, const std::vector<std::string> &names)
{
    struct stat st{};
    for (const auto &name : names) {
        // lstat looks at the entry itself, so a trashed link whose target is gone still counts as
        // present. Only ENOENT means the item is gone; after another error, such as a refused
        // permission, the info file stays.
        if (::lstat((trash.path + "/files/" + name).c_str(), &st) != 0 && errno == ENOENT)
            forgetItem(trash, name);
    }
}

// Gives the item names that the info files stand for, by cutting the suffix: "a.txt.trashinfo" has
// 15 characters, less 10 for the suffix, which leaves "a.txt". An entry called just ".trashinfo"
// is passed over, since it would give an empty name.
std::vector<std::string> infoNames(const TrashFolder &trash)
{
    const std::string suffix = ".trashinfo";
    std::vector<std::string> names;
    for (const auto &entry : TrashItems::entryNames(trash.path + "/info")) {
        if (entry.size() > suffix.size() && entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(entry.substr(0, entry.size() - suffix.size()));
    }
    return names;
}

CleanupTarget targetFor(const TrashFolder &trash, const std::string &name)
{
    CleanupTarget t;
    t.path = trash.path + "/files/" + name;
    // The callback holds its own copies of trash and name, because the references passed in may be
    // gone by the time it is called.
    t.afterDeleted = [trash, name] {
        forgetItem(trash, name);
    };
    return t;
}

// Without --yes this only lists. With --yes and no operands it targets every entry of every Trash
// found; with operands it targets just those that sit directly in one of these Trash folders and
// marks the rest as refused. Info files of vanished items are swept after the run in both cases.
Answer emptyTrash(CommandContext &ctx)
{
    const auto folders = TrashFolders::find(ctx);
    if (!ctx.hasFlag("--yes"))
        return listTrash(folders, ctx); // without --yes nothing is ever deleted, whatever else is given

    const auto paths = ctx.operands();
    // operands() leaves the "--" out of its result, so a bare "--yes" and "--yes --" both give an
    // empty list. Only the raw arguments tell them apart.
    const bool listGiven = std::find(ctx.args.begin(), ctx.args.end(), "--") != ctx.args.end();
    std::vector<CleanupTarget> targets;
    std::vector<std::pair<TrashFolder, std::string>> named;
    if (paths.empty()) {
        // An empty list after "--" is a selection that lost its items, never a request to empty everything.
        if (listGiven)
            return Answer::failed("no_paths", "No Trash items were given to delete.", 2);
        for (const auto &trash : folders) {
            for (const auto &name : TrashItems::entryNames(trash.path + "/files"))
                targets.push_back(targetFor(trash, name));
        }
        Answer answer = CleanupRun(ctx).run(targets);
        // The info names are read after the run, so this sweep finds info files that had no item
        // to begin with. A cancelled run skips it.
        if (answer.status != "cancelled") {
            for (const auto &trash : folders)
                forgetMissingItems(trash, infoNames(trash));
        }
        return answer;
    } else {
        for (const auto &given : paths) {
            CleanupTarget t;
            t.path = given;
            // Refused paths stay in targets with their outcome already decided, in the order
            // given, so the run receives an entry for each operand. They keep the spelling the
            // user gave.
            if (PathText::looksLossy(given)) {
                t.decided = CleanupOutcome::refused("lossy_path");
                targets.push_back(std::move(t));
                continue;
            }
            const std::string path = PathText::normalizedAbsolute(given);
            // Only a direct child of files/ matches. With a Trash at /t, "/t/files/a" is accepted,
            // while "/t/files/" itself and "/t/files/a/b" are refused as not_in_trash. The
            // trailing slash in the prefix also keeps "/t/files2/a" out.
            const auto owner = std::find_if(folders.begin(), folders.end(), [&](const TrashFolder &f) {
                const std::string prefix = f.path + "/files/";
                return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
                    path.find('/', prefix.size()) == std::string::npos;
            });
            if (owner == folders.end()) {
                t.decided = CleanupOutcome::refused("not_in_trash");
                targets.push_back(std::move(t));
                continue;
            }
            // 7 is the length of "/files/": for a Trash at /t and the path "/t/files/a", the cut
            // starts at 2 + 7 = 9 and leaves "a".
            const std::string name = path.substr(owner->path.size() + 7);
            named.emplace_back(*owner, name);
            targets.push_back(targetFor(*owner, name));
        }
    }
    Answer answer = CleanupRun(ctx).run(targets);
    // Covers an item that was already missing before the run: its info file goes too. Items still
    // there keep theirs, so this can also follow a cancelled run.
    for (const auto &[trash, name] : named)
        forgetMissingItems(trash, {name});
    return answer;
}

} // namespace

void addTrashCommands(std::vector<CommandSpec> &table)
{
    // emptyTrash is local to this file and is reached through this entry. --yes stands in the list
    // of plain flags, apart from the options that take a value.
    table.push_back({ "empty-trash",
                      false,
                      &emptyTrash,
                      "empty-trash [--yes [--] [PATH...]]",
                      { "--yes" },
                      { kScopeOption, kPathOption } });
}

} // namespace sorvik::engine
