/*
 * Builds the fixed table of cleanup rules that the scanner matches against. Small helpers fill in
 * rules of a common shape, makeRules lists them in order, and findingRules hands out the one
 * shared table. The order carries meaning: the first rule to claim a place wins, so specific
 * places must stand before wildcards that would also match them. A rule has either places to look
 * in or a folder name to find in a scan, and the scanner treats the two kinds separately.
 */
#include "engine/clean/FindingRule.h"

namespace sorvik::engine {

namespace {

// Makes a rule for fixed places, with a general explanation written around the tool's name. The
// defaults suit a developer cache that is safe to delete, so a caller names category and safety
// only where they differ; since safety comes last, setting it means giving the category too.
FindingRule cache(std::string id, std::string title, std::string tool, std::vector<std::string> places,
                  std::string regenerates, std::string category = "developer", std::string safety = "safe")
{
    FindingRule r;
    r.id = std::move(id);
    r.title = std::move(title);
    r.category = std::move(category);
    r.safety = std::move(safety);
    r.tool = std::move(tool);
    // Reads r.tool, since the parameter was moved from just above. With the tool pip the text says
    // that pip keeps the files; with an empty tool it says the app does.
    r.explanation = "A cache of downloaded or built files that " + (r.tool.empty() ? std::string("the app") : r.tool) +
        " keeps to work faster. Deleting it loses nothing you made.";
    r.regenerates = std::move(regenerates);
    r.cleanup = "delete";
    r.places = std::move(places);
    return r;
}

// Takes a finished rule and swaps its explanation and its cleanup kind. The cleanup is set again
// even when the caller leaves it out, so a rule passed through here goes back to plain delete
// unless told otherwise.
FindingRule withText(FindingRule r, std::string explanation, std::string cleanup = "delete")
{
    r.explanation = std::move(explanation);
    r.cleanup = std::move(cleanup);
    return r;
}

// Makes a rule without places, matched by folder name in the scan index. The marker is an entry
// that must lie beside the folder, not inside it; an empty marker accepts the folder wherever it
// is found.
FindingRule buildOutput(std::string id, std::string title, std::string tool, std::string folder, std::string marker,
                        std::string safety, std::string explanation, std::string regenerates)
{
    FindingRule r;
    r.id = std::move(id);
    r.title = std::move(title);
    r.category = "developer";
    r.safety = std::move(safety);
    r.tool = std::move(tool);
    r.explanation = std::move(explanation);
    r.regenerates = std::move(regenerates);
    r.cleanup = "delete";
    r.folderName = std::move(folder);
    r.marker = std::move(marker);
    return r;
}

// Like cache, but the explanation and safety must be given, since session data can be history that
// does not come back. When regenerates is left empty, the finding's JSON leaves that field out.
FindingRule agent(std::string id, std::string title, std::string tool, std::vector<std::string> places,
                  std::string safety, std::string explanation, std::string regenerates = {})
{
    FindingRule r;
    r.id = std::move(id);
    r.title = std::move(title);
    r.category = "ai_agents";
    r.safety = std::move(safety);
    r.tool = std::move(tool);
    r.explanation = std::move(explanation);
    r.regenerates = std::move(regenerates);
    r.cleanup = "delete";
    r.places = std::move(places);
    return r;
}

// Rules are tried in the order they are pushed, and a later rule does not get a place that equals,
// contains or lies inside one already found. Put a new rule for a folder under $CACHE before
// user_cache, or the wildcard there claims it first.
std::vector<FindingRule> makeRules()
{
    std::vector<FindingRule> rules;
    const std::string redownload = "Downloaded again the next time it is needed.";
    const std::string rebuilt = "Rebuilt by the next build.";

    // Developer tool caches.
    rules.push_back(cache("pip_cache", "pip cache", "pip", { "$CACHE/pip" }, redownload));
    rules.push_back(cache("pipenv_cache", "pipenv cache", "pipenv", { "$CACHE/pipenv" }, redownload));
    // Names two folders below $CACHE/pypoetry. Once either is found, user_cache can no longer
    // offer $CACHE/pypoetry itself, because that folder holds a claimed place.
    rules.push_back(cache("poetry_cache", "Poetry cache", "Poetry",
                          { "$CACHE/pypoetry/cache", "$CACHE/pypoetry/artifacts" }, redownload));
    rules.push_back(cache("uv_cache", "uv cache", "uv", { "$CACHE/uv" }, redownload));
    rules.push_back(cache("npm_cache", "npm cache", "npm", { "~/.npm/_cacache" }, redownload));
    // The empty text means nothing brings these logs back, so the finding says nothing about
    // regenerating.
    rules.push_back(withText(cache("npm_logs", "npm logs", "npm", { "~/.npm/_logs" }, {}, "logs"),
                             "Logs npm wrote while installing packages. Only useful to debug a failed install."));
    rules.push_back(cache("yarn_cache", "Yarn cache", "Yarn", { "$CACHE/yarn" }, redownload));
    rules.push_back(
        cache("pnpm_store", "pnpm store", "pnpm", { "$DATA/pnpm/store" }, redownload, "developer", "review"));
    // Replaces the general text on the rule just pushed, so this line must directly follow its
    // push_back; a rule inserted between them would receive the wrong explanation.
    rules.back().explanation = "Packages pnpm shares between projects through links. Projects still point into it, "
                               "so they need a fresh install after it is deleted.";
    rules.push_back(cache("node_gyp_cache", "node-gyp headers", "node-gyp", { "$CACHE/node-gyp" }, redownload));
    // Each place that exists becomes a finding of its own under the same rule id, so this rule can
    // give up to three.
    rules.push_back(cache("cargo_registry", "Cargo registry cache", "Cargo",
                          { "~/.cargo/registry/cache", "~/.cargo/registry/src", "~/.cargo/git/checkouts" },
                          redownload));
    rules.push_back(cache("go_build_cache", "Go build cache", "Go", { "$CACHE/go-build" }, rebuilt));
    rules.push_back(
        cache("go_module_cache", "Go module cache", "Go", { "~/go/pkg/mod" }, redownload, "developer", "review"));
    rules.back().explanation = "Source of every Go module your projects used. Builds without network access need it.";
    rules.push_back(cache("gradle_cache", "Gradle caches", "Gradle", { "~/.gradle/caches" }, redownload));
    rules.push_back(cache("gradle_wrappers", "Gradle distributions", "Gradle", { "~/.gradle/wrapper/dists" },
                          redownload, "developer", "review"));
    rules.push_back(cache("maven_repository", "Maven repository", "Maven", { "~/.m2/repository" }, redownload,
                          "developer", "review"));
    rules.back().explanation =
        "Every library Maven downloaded. Offline builds and locally installed artifacts need it.";
    // Both the XDG place and the one in the home are looked up; if both exist, they are listed
    // separately.
    rules.push_back(cache("ccache", "ccache", "ccache", { "$CACHE/ccache", "~/.ccache" }, rebuilt));
    rules.push_back(cache("sccache", "sccache", "sccache", { "$CACHE/sccache" }, rebuilt));
    rules.push_back(cache("composer_cache", "Composer cache", "Composer", { "$CACHE/composer" }, redownload));
    rules.push_back(cache("jetbrains_cache", "JetBrains IDE caches", "JetBrains", { "$CACHE/JetBrains" },
                          "Rebuilt when the IDE indexes your projects again."));
    // Names single subfolders because $CONFIG/Code holds the user's settings as well; naming the
    // folder itself would offer those for deletion.
    rules.push_back(cache("vscode_cache", "VS Code caches", "VS Code",
                          { "$CONFIG/Code/Cache", "$CONFIG/Code/CachedData", "$CONFIG/Code/CachedExtensionVSIXs" },
                          "Rebuilt while VS Code runs."));
    // Marked for review although it lies in the cache folder, and placed before user_cache so that
    // it keeps this explanation.
    rules.push_back(cache("huggingface_cache", "Hugging Face models", "Hugging Face", { "$CACHE/huggingface" },
                          redownload, "developer", "review"));
    rules.back().explanation =
        "Models and data sets downloaded for machine learning. They can be large to download again.";

    // AI agents.
    rules.push_back(agent("claude_projects", "Claude Code conversations", "Claude Code", { "~/.claude/projects" },
                          "review",
                          "Transcripts of past sessions, used to resume them. Deleting them loses that history."));
    // One rule spans folders in ~/.claude and one in the cache folder. The places are listed
    // singly, so conversations and the installation, which have rules of their own, stay out of
    // this safe group.
    rules.push_back(
        agent("claude_debug", "Claude Code debug logs", "Claude Code",
              { "~/.claude/debug", "~/.claude/shell-snapshots", "~/.claude/statsig", "$CACHE/claude-cli-nodejs" },
              "safe", "Logs and snapshots written while sessions ran. Nothing reads them afterwards.",
              "Written again by the next sessions."));
    rules.push_back(agent("claude_file_history", "Claude Code file history", "Claude Code",
                          { "~/.claude/file-history", "~/.claude/todos" }, "review",
                          "Earlier versions of files and task lists from past sessions, used to undo edits."));
    // The scanner lists and measures this like other findings; what sets it apart is the keep
    // value passed on in the JSON.
    rules.push_back(agent("claude_install", "Claude Code installation", "Claude Code", { "~/.claude/local" }, "keep",
                          "The installed program itself. Deleting it stops Claude Code from working."));
    rules.push_back(agent("codex_sessions", "Codex sessions", "Codex", { "~/.codex/sessions" }, "review",
                          "Transcripts of past sessions, used to resume them."));
    rules.push_back(agent("codex_logs", "Codex logs", "Codex", { "~/.codex/log" }, "safe",
                          "Logs written while sessions ran.", "Written again by the next sessions."));
    rules.push_back(agent("gemini_tmp", "Gemini CLI session data", "Gemini CLI", { "~/.gemini/tmp" }, "review",
                          "Checkpoints and logs of past sessions."));
    // As with VS Code, only subfolders are named, so settings elsewhere in $CONFIG/Cursor are not
    // part of the finding.
    rules.push_back(agent("cursor_cache", "Cursor caches", "Cursor",
                          { "$CONFIG/Cursor/Cache", "$CONFIG/Cursor/CachedData", "$CONFIG/Cursor/logs" }, "safe",
                          "Caches and logs the editor rebuilds while it runs.", "Rebuilt while Cursor runs."));
    rules.push_back(agent("cursor_extensions", "Cursor extensions", "Cursor", { "~/.cursor/extensions" }, "review",
                          "Extensions you installed in Cursor; they must be installed again after deleting."));
    rules.push_back(agent("ollama_models", "Ollama models", "Ollama", { "~/.ollama/models" }, "review",
                          "Local language models. Large to download again."));

    // Thumbnails, browsers and other app caches.
    rules.push_back(withText(cache("thumbnails", "Thumbnails", {}, { "$CACHE/thumbnails" },
                                   "Made again when folders with pictures are opened.", "app_cache"),
                             "Small previews of pictures and videos that file managers saved.", "delete_contents"));
    // The tool passed to cache is a general name because one rule serves several browsers; each
    // browser folder that exists is its own finding.
    rules.push_back(withText(
        cache("browser_cache", "Browser cache", "Web browser",
              { "$CACHE/mozilla", "$CACHE/google-chrome", "$CACHE/chromium", "$CACHE/BraveSoftware",
                "$CACHE/microsoft-edge", "$CACHE/vivaldi", "$CACHE/opera" },
              "Web pages load it again as you browse.", "app_cache"),
        "Copies of web pages and images the browser keeps to load sites faster. Bookmarks, passwords and history "
        "are kept elsewhere."));
    // The star stands for one app folder, so every app with a cache gives a separate finding. The
    // contents are deleted and the folder stays; an emptied folder holds no files and is then not
    // listed again.
    rules.push_back(withText(cache("flatpak_app_cache", "App cache", {}, { "~/.var/app/*/cache" },
                                   "Made again by the app as it runs.", "app_cache"),
                             "Files a Flatpak app keeps to work faster.", "delete_contents"));
    // Catches the cache folders no rule above has claimed, which is why it must come after every
    // other $CACHE rule. Nothing is known about what such a folder holds, hence review and not
    // safe.
    rules.push_back(withText(cache("user_cache", "App cache", {}, { "$CACHE/*" }, "Made again by the app as it runs.",
                                   "app_cache", "review"),
                             "A folder in your cache folder. Apps keep files there they can make again, but some "
                             "keep downloads that take long to get back."));

    // Logs.
    rules.push_back(
        withText(cache("user_logs", "Session logs", {},
                       { "~/.xsession-errors", "~/.xsession-errors.old", "$DATA/xorg/*.log", "$DATA/xorg/*.log.old" },
                       "Written again at the next log-in.", "logs"),
                 "Messages the desktop session wrote. Only useful to track down a problem."));

    // Installers left in Downloads.
    for (const char *ending : { "*.deb", "*.rpm", "*.AppImage", "*.iso", "*.run", "*.flatpakref" }) {
        FindingRule r = withText(cache("downloaded_installer", "Downloaded installer", {},
                                       { std::string("~/Downloads/") + ending }, {}, "installers", "review"),
                                 "An installer or disk image you downloaded. Once installed, it is rarely needed.");
        rules.push_back(std::move(r));
    }

    // Build output anywhere in the scan.
    rules.push_back(buildOutput("node_modules", "node_modules", "npm", "node_modules", "package.json", "review",
                                "Packages installed for a JavaScript project.", "Installed again by npm install."));
    // Many projects have a folder named target, so the marker matters: it counts only with a
    // Cargo.toml beside it.
    rules.push_back(buildOutput("cargo_target", "Cargo build output", "Cargo", "target", "Cargo.toml", "safe",
                                "What cargo built for a Rust project.", rebuilt));
    // No marker is needed, as the folder name is distinctive enough by itself.
    rules.push_back(buildOutput("python_bytecode", "Python bytecode", "Python", "__pycache__", {}, "safe",
                                "Compiled Python files.", "Made again when the code runs."));
    rules.push_back(buildOutput("gradle_project_cache", "Gradle project cache", "Gradle", ".gradle", "build.gradle",
                                "safe", "Gradle's working files for one project.", rebuilt));
    // A rule holds a single marker, so the Kotlin build file needs a second rule with the same id.
    // A project with both files still gives one finding, because the search stops at the first
    // rule that fits.
    rules.push_back(buildOutput("gradle_project_cache", "Gradle project cache", "Gradle", ".gradle", "build.gradle.kts",
                                "safe", "Gradle's working files for one project.", rebuilt));
    rules.push_back(buildOutput("tox_envs", "tox environments", "tox", ".tox", {}, "safe",
                                "Test environments tox made for a Python project.", "Made again by the next tox run."));
    // Shares its marker with node_modules: a project can give both findings, since the two folders
    // lie side by side.
    rules.push_back(buildOutput("next_build", "Next.js build output", "Next.js", ".next", "package.json", "safe",
                                "What Next.js built for a project.", rebuilt));
    return rules;
}

} // namespace

const std::vector<FindingRule> &findingRules()
{
    // Built on the first call and never changed afterwards, so the rule pointers that findings
    // carry stay valid for the rest of the program.
    static const std::vector<FindingRule> rules = makeRules();
    return rules;
}

} // namespace sorvik::engine
