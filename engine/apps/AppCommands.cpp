// `apps`, `app`, `leftovers` and `uninstall`: installed apps, their data, and removing what the user picked.
#include "engine/approval/ApprovalGate.h"
#include "engine/apps/InstalledApps.h"
#include "engine/clean/DeletionPolicy.h"
#include "engine/clean/DiskGain.h"
#include "engine/clean/SafeDeleter.h"
#include "engine/core/CommandTable.h"
#include "engine/core/PathText.h"
#include "engine/core/TerminalText.h"
#include "engine/scan/Volumes.h"
#include "engine/upkeep/SystemCheckup.h"
#include "engine/upkeep/ToolRunner.h"

#include <sstream>

namespace sorvik::engine {
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kValueOptions = { "--scope", "--path", "--limit" };

// Builds the app finder from the command's environment, so the folders searched follow the user's
// XDG variables. Each command calls this anew and works on its own result.
InstalledApps makeApps(const CommandContext &ctx)
{
    InstalledApps::Roots roots;
    roots.home = ctx.home();
    roots.dataHome = ctx.xdgDataHome();
    roots.configHome = ctx.xdgConfigHome();
    roots.cacheHome = ctx.xdgCacheHome();
    roots.stateHome = ctx.env("XDG_STATE_HOME").value_or((ctx.home() / ".local/state").string());
    std::istringstream dirs(ctx.env("XDG_DATA_DIRS").value_or("/usr/local/share:/usr/share"));
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // Empty and relative entries are dropped, as a relative one would depend on the working
        // directory: "/usr/share::data" leaves only /usr/share.
        if (!dir.empty() && fs::path(dir).is_absolute())
            roots.dataDirs.push_back(dir);
    }
#ifdef SORVIK_TEST_HOOKS
    // Compiled in only when SORVIK_TEST_HOOKS is defined; otherwise the variable has no effect.
    if (auto flatpak = ctx.env("SORVIK_TEST_SYSTEM_FLATPAK_DIR"))
        roots.systemFlatpak = *flatpak;
#endif
    return InstalledApps(std::move(roots));
}

// Reads the usage for "/" alone, so data on a separately mounted home is not part of the figure.
// When the capacity can't be read there is no value, and the answer leaves the field out.
std::optional<std::uint64_t> usedBytes()
{
    const auto capacity = Volumes::capacity("/");
    return capacity ? std::optional<std::uint64_t>(capacity->usedBytes) : std::nullopt;
}

Answer apps(CommandContext &ctx)
{
    const bool all = ctx.hasFlag("--all");
    Json list = Json::array();
    std::string text;
    for (const auto &app : makeApps(ctx).list()) {
        // Without --all, system apps and hidden apps are missing from both the JSON list and the
        // text.
        if (!all && (app.system() || app.hidden))
            continue;
        list.push_back(app.toJson());
        text += TerminalText::escaped(app.name) + "  " + TerminalText::path(app.path.string()) + "\n";
    }
    Answer a = Answer::ok(std::move(list));
    a.humanText = text.empty() ? "No apps found." : text;
    return a;
}

// Reports one app with its data and an estimate of the gain; it deletes nothing. Only the first
// operand is used.
Answer app(CommandContext &ctx)
{
    const auto operands = ctx.operands(kValueOptions);
    if (operands.empty())
        return Answer::failed("usage", "app needs the app's path, id or name.", 2);
    const auto found = makeApps(ctx).find(operands.front());
    if (!found)
        return Answer::notFound("app_not_found", "No app called \"" + operands.front() + "\" is installed.");
    Json leftovers = Json::array();
    std::vector<std::vector<std::string>> rows;
    for (const auto &l : found->leftovers) {
        leftovers.push_back(InstalledApps::leftoverJson(l));
        // Table rows are built for terminal output only, while the JSON list is filled either way.
        if (ctx.humanOutput)
            rows.push_back({ byteText(l.allocatedBytes), l.location, TerminalText::path(l.path.string()) });
    }
    // The estimate assumes that the app and all its leftovers go: an app of 300 MB with 50 MB of
    // data gives 350 MB. A system app is put at 0.
    const std::uint64_t freed = found->system() ? 0 : found->allocatedBytes + found->leftoverBytes();
    Answer a =
        Answer::ok({ { "app", found->toJson() }, { "leftovers", leftovers }, { "estimated_freed_bytes", freed } });
    a.humanText =
        TerminalText::listing(TerminalText::escaped(found->name) + "  " + byteText(found->allocatedBytes) + "  " +
                                  TerminalText::path(found->path.string()) + "\nUninstalling frees about " +
                                  byteText(freed) + (rows.empty() ? "." : "; its data:"),
                              std::move(rows), ctx.terminalWidth);
    return a;
}

Answer leftovers(CommandContext &ctx)
{
    return Answer::ok(makeApps(ctx).removedAppLeftovers());
}

// Why an app cannot be removed by the engine, or none when it can.
std::optional<Answer> refusal(const InstalledApps::App &app)
{
    using Kind = InstalledApps::Kind;
    // The id goes into the commands suggested below; an app without a bundle id is named there by
    // its plain name.
    const std::string id = app.bundleId.value_or(app.name);
    switch (app.kind) {
    case Kind::Package:
        return Answer::failed("system_app",
                              app.name +
                                  " came with the system's package manager. Remove it there, "
                                  "for example with: sudo apt remove <package>");
    case Kind::SystemFlatpak:
        return Answer::failed("needs_admin",
                              app.name +
                                  " is installed for all users. Remove it with: "
                                  "flatpak uninstall --system " +
                                  id);
    case Kind::Snap:
        return Answer::failed("needs_admin", app.name + " is a snap. Remove it with: sudo snap remove " + id);
    // The remaining kinds go through, among them UserFlatpak, which performUninstall hands to
    // flatpak. A new kind that the engine can't remove needs its own case here, because uninstall
    // relies on this check before it asks or deletes.
    default:
        return std::nullopt;
    }
}

// Deletes one path of an uninstall without following links, as every deletion of the engine does. The
// path is always one the engine listed itself, so a name that is not UTF-8 is still exact. What the
// engine never deletes stays here too, whatever a menu entry made the app's path or data.
Json removeItem(const fs::path &path, const char *rule, const CommandContext &ctx, const DeletionPolicy &policy)
{
    // The policy is asked about the normalized path. A path that normalizedAbsolute rejects, such
    // as a relative one, comes back empty and is refused as protected too.
    if (const std::string normal = PathText::normalizedAbsolute(path.lexically_normal().string());
        normal.empty() || policy.isProtected(normal)) {
        return { { "path", PathText::json(path.string()) },
                 { "rule", rule },
                 { "outcome", CleanupOutcome::refused("protected").toJson() } };
    }
    SafeDeleter deleter;
    deleter.exactBytes = true;
    deleter.cancelled = [&ctx] {
        return ctx.cancelled();
    };
    const CleanupOutcome outcome = deleter.remove(path.string(), false);
    return { { "path", PathText::json(path.string()) }, { "rule", rule }, { "outcome", outcome.toJson() } };
}

// Stands for something that was not touched. It carries a result, so outcomeOf counts it as not
// deleted, and no bytes, so it adds nothing to the freed total.
Json refusedItem(const std::string &display, const char *reason)
{
    return { { "path", { { "display", display }, { "lossy", false } } },
             { "outcome", { { "result", "refused" }, { "reason", reason } } } };
}

// The display paths among wanted that name one of the app's own leftovers (never a lossy one).
const InstalledApps::Leftover *leftoverNamed(const InstalledApps::App &app, const std::string &display)
{
    // The text must match exactly, so "/a/b/" does not name the leftover "/a/b". Names that aren't
    // UTF-8 are passed over, because different bytes can share one display text. The pointer
    // refers into app.leftovers and holds only while that list is unchanged.
    for (const auto &l : app.leftovers) {
        if (PathText::isValidUtf8(l.path.string()) && l.path.string() == display)
            return &l;
    }
    return nullptr;
}

// What to remove once consent is settled. The leftovers are only text here; performUninstall
// matches each one against the app's own list before deleting it.
struct UninstallPlan
{
    bool removeApp = true;
    std::vector<std::string> leftovers; // display paths, as asked
};

// Removes the app first, then each wanted leftover, and builds the answer from the recorded
// outcomes. One failure does not stop the rest; a cancel is noticed between leftovers, and the
// items finished by then stay in the results.
Answer performUninstall(CommandContext &ctx, const InstalledApps::App &app, const UninstallPlan &plan)
{
    // Finding and measuring the apps takes a while: a cancel that came meanwhile removes nothing.
    if (ctx.cancelled())
        return Answer::cancelled();
    // Has to be read before the first deletion, to pair with the reading taken after the last one.
    const auto usedBefore = usedBytes();
    std::vector<std::string> toDelete;
    if (plan.removeApp)
        toDelete.push_back(app.path.string());
    for (const auto &display : plan.leftovers) {
        if (const auto *leftover = leftoverNamed(app, display))
            toDelete.push_back(leftover->path.string());
    }
    // Gets the paths before anything is deleted and is asked for the gain after the last deletion.
    // Names that match no leftover are not in the list.
    const DiskGain gain(toDelete);
    const DeletionPolicy policy(ctx);
    Json items = Json::array(), kept = Json::array();
    std::uint64_t freed = 0, done = 0;
    // The extra one is the app itself. Each report goes out before its item starts, so with two
    // leftovers the total is 3 and the reports say 0, 1 and 2 done.
    const std::uint64_t total = plan.leftovers.size() + 1;
    bool appRemoved = false, anyFailed = false;

    ctx.progress("deleting", { { "items_done", done }, { "items_total", total }, { "bytes_freed", freed } });
    if (!plan.removeApp) {
        items.push_back(refusedItem(PathText::display(app.path.string()), "not_approved"));
    } else if (app.kind == InstalledApps::Kind::UserFlatpak) {
        // flatpak does this removal itself, which keeps its own records in step with the disk. The
        // bundle id is read without a check, so an app of this kind must have one.
        const ToolResult r = runTool({ "flatpak", "uninstall", "--user", "--noninteractive", "-y", *app.bundleId },
                                     std::chrono::minutes(10));
        // The bytes are the size measured when the app was looked up, since the tool's result
        // gives no count here.
        Json outcome = r.succeeded()
            ? Json { { "result", "deleted" }, { "bytes", app.allocatedBytes } }
            : Json { { "result", "failed" },
                     { "error", r.found ? "flatpak: " + r.lastLine() : "flatpak is not installed." } };
        appRemoved = r.succeeded();
        items.push_back({ { "path", PathText::json(app.path.string()) }, { "rule", "app" }, { "outcome", outcome } });
    } else {
        items.push_back(removeItem(app.path, "app", ctx, policy));
        appRemoved = items.back()["outcome"]["result"] == "deleted";
    }
    // The app's item is still the last one at this point, so this must come before the leftovers
    // are added. Bytes are counted only if the app really went.
    if (appRemoved)
        freed += items.back()["outcome"].value("bytes", std::uint64_t { 0 });
    anyFailed = !appRemoved;
    ++done;

    for (const auto &display : plan.leftovers) {
        if (ctx.cancelled())
            break;
        ctx.progress("deleting", { { "items_done", done }, { "items_total", total }, { "bytes_freed", freed } });
        // Only what the engine itself lists as this app's data may go, never a path from outside.
        if (const auto *leftover = leftoverNamed(app, display)) {
            items.push_back(removeItem(leftover->path, "leftover", ctx, policy));
            const Json &outcome = items.back()["outcome"];
            // Whatever bytes the outcome carries are added, also when its result is not "deleted";
            // an outcome without the field adds 0.
            freed += outcome.value("bytes", std::uint64_t { 0 });
            anyFailed = anyFailed || outcome["result"] != "deleted";
        } else {
            items.push_back(refusedItem(display, "not_a_leftover"));
            anyFailed = true;
        }
        ++done;
    }
    for (const auto &l : app.leftovers) {
        const bool isLossy = !PathText::isValidUtf8(l.path.string());
        const std::string display = PathText::display(l.path.string());
        // What the plan names is not listed as kept, even if its removal failed. A leftover that
        // the user unticked during approval is not in the plan, so it is listed.
        if (std::find(plan.leftovers.begin(), plan.leftovers.end(), display) != plan.leftovers.end())
            continue;
        kept.push_back(
            { { "path", PathText::json(l.path.string()) },
              { "location", l.location },
              { "confidence", l.confidence },
              { "allocated_bytes", l.allocatedBytes },
              { "reason",
                isLossy ? "Its name can't be shown exactly, so it was left alone." : "You chose to keep it." } });
    }

    Json results = { { "app", { { "name", app.name }, { "path", PathText::json(app.path.string()) } } },
                     { "freed_bytes", freed },
                     { "items", items },
                     { "kept", kept } };
    // Values that are not known are left out of the results instead of being sent as null.
    if (app.bundleId)
        results["app"]["bundle_id"] = *app.bundleId;
    if (usedBefore)
        results["used_before_bytes"] = *usedBefore;
    if (const auto usedAfter = usedBytes())
        results["used_after_bytes"] = *usedAfter;
    const auto gained = gain.gained();
    if (gained)
        results["disk_gained_bytes"] = *gained;
    Answer a = Answer::ok(std::move(results));
    // The order of these tests decides the status: cancelled comes before failed, and failed
    // before partial. If the app stays but a leftover freed 5 MB, the run is partial; had nothing
    // been freed, it would be failed.
    if (ctx.cancelled()) { // also when the cancel came during the last item: the app stops its run on it
        a.status = "cancelled";
        a.exitCode = 130;
    } else if (!appRemoved && freed == 0) {
        a.status = "failed";
        a.exitCode = 1;
        a.errors.push_back({ "uninstall_failed", "Couldn't remove " + app.name + "." });
    } else if (anyFailed) {
        a.status = "partial";
        a.exitCode = 1;
    }
    a.humanText =
        appRemoved ? "Removed " + app.name + ", freed " + byteText(freed) + "." : "Couldn't remove " + app.name + ".";
    if (const std::string shortfall = DiskGain::shortfallText(freed, gained); !shortfall.empty())
        a.humanText += "\n" + shortfall;
    return a;
}

// Without --yes the user decides, in the app's approval panel or on the terminal.
Answer uninstallWithApproval(CommandContext &ctx, const InstalledApps::App &app, const std::vector<std::string> &wanted)
{
    ApprovalRequest request;
    request.command = "uninstall";
    ApprovalRequest::Row appRow;
    appRow.path = PathText::display(app.path.string());
    appRow.tier = ApprovalRequest::Tier::app;
    appRow.title = app.name;
    appRow.allocatedBytes = app.allocatedBytes;
    // The app's row is always the first one, and the whole request counts as declined below unless
    // that row is approved.
    appRow.ticked = appRow.fixed = true;
    request.rows.push_back(appRow);
    // Runs in step with the leftover rows, one place behind them because the app holds row 0:
    // rowPaths[0] belongs to request row 1.
    std::vector<std::string> rowPaths;
    for (const auto &display : wanted) {
        if (const auto *leftover = leftoverNamed(app, display)) {
            ApprovalRequest::Row row;
            row.path = display;
            row.tier = ApprovalRequest::Tier::leftover;
            row.title = leftover->path.filename().string();
            row.explanation = leftover->evidence;
            row.note = leftover->location;
            row.allocatedBytes = leftover->allocatedBytes;
            row.ticked = true;
            request.rows.push_back(row);
            rowPaths.push_back(display);
        } else {
            // A name that matches no leftover is only shown as staying. It gets no row, so it
            // can't be approved and never reaches the plan.
            request.stays.push_back(
                { display, fs::path(display).filename().string(), "Not one of this app's files.", 0 });
        }
    }

    Answer unavailable;
    auto gate = ApprovalGate::ask(ctx, request, unavailable);
    if (!gate)
        return unavailable;
    // Approved leftovers alone are not enough: without the app's row nothing is deleted. finish
    // still runs first, so that the app hears of the decline and the conversation ends.
    if (!gate->approved() || !gate->rowApproved(0)) {
        gate->finish({ 0, 0, 0, true });
        return ApprovalGate::declinedAnswer();
    }
    UninstallPlan plan;
    for (std::size_t i = 0; i < rowPaths.size(); ++i) {
        if (gate->rowApproved(i + 1))
            plan.leftovers.push_back(rowPaths[i]);
    }
    const Answer answer = performUninstall(ctx, app, plan);
    ApprovalOutcome outcome = ApprovalGate::outcomeOf(answer);
    // Unticked leftovers never became items, so outcomeOf can't count them. With three offered and
    // one approved and deleted, it reports 0 and the other 2 are added here.
    outcome.notDeleted += static_cast<std::int64_t>(rowPaths.size() - plan.leftovers.size());
    gate->finish(outcome);
    return answer;
}

// Settles what to remove before anything is asked or deleted: finds the app, turns away kinds the
// engine can't remove, checks that the given path is that app's, and only then looks at --yes.
Answer uninstall(CommandContext &ctx)
{
    const auto operands = ctx.operands(kValueOptions);
    if (operands.empty())
        return Answer::failed("usage", "uninstall needs the app, its own path, then the paths to remove.", 2);

    const auto app = makeApps(ctx).find(operands.front());
    if (!app)
        return Answer::notFound("app_not_found", "No app called \"" + operands.front() + "\" is installed.");
    if (auto refused = refusal(*app))
        return *refused;
    // A path that cannot be written exactly never comes back from the app: the target alone names such
    // an app, and its path is the one found here.
    const bool lossy = !PathText::isValidUtf8(app->path.string());
    const std::string appDisplay = PathText::display(app->path.string());
    if (!lossy && operands.size() < 2)
        return Answer::failed("usage", "uninstall needs the app, its own path, then the paths to remove.", 2);
    if (lossy && operands.size() > 1 && operands[1] == appDisplay)
        return Answer::failed("app_path_mismatch", "The app's path can't be written exactly; name the app alone.");
    // A target that resolves to a different app than the caller meant stops here, because its path
    // won't match. The count check above guarantees that operands[1] exists.
    if (!lossy && operands[1] != appDisplay)
        return Answer::failed("app_path_mismatch", "The first path must be the app's own path, " + appDisplay + ".");

    // Skips the target and, when it was given, the app's path: "TARGET APP-PATH a b" leaves a and
    // b, and so does "TARGET a b" for a lossy app.
    const std::vector<std::string> wanted(operands.begin() + (lossy ? 1 : 2), operands.end());
    // Must come before the approval route, or the app would be asked to approve its own call.
    if (!ctx.hasFlag("--yes") && ctx.fromApp)
        return Answer::failed("confirmation_required", "The app confirms an uninstall with --yes.", 2);
    if (!ctx.hasFlag("--yes"))
        return uninstallWithApproval(ctx, *app, wanted);
    return performUninstall(ctx, *app, { true, wanted });
}

} // namespace

void addAppCommands(std::vector<CommandSpec> &table)
{
    // Options with a value, the same for all four commands. The handlers pass kValueOptions to
    // ctx.operands, so a change here has to be made there as well.
    const std::vector<std::string_view> values = { "--limit", kScopeOption, kPathOption };
    table.push_back({ "apps", false, &apps, "apps [--all]", { "--all" }, values });
    table.push_back({ "app", false, &app, "app TARGET", {}, values });
    table.push_back({ "leftovers", false, &leftovers, "leftovers", {}, values });
    table.push_back(
        { "uninstall", true, &uninstall, "uninstall TARGET [APP-PATH] [LEFTOVER...] --yes", { "--yes" }, values });
}

} // namespace sorvik::engine
