/*
 * Checks how the install output decodes and how the state of the command link becomes a sentence
 * for the user. Decoding is lenient in places: unknown words take a fallback and a broken profile
 * or path list is dropped, while wrong types elsewhere fail the whole response. The sentence test
 * decodes short JSON texts through cliOf and hands the result to LinkStatusSentence::make, so its
 * wording also depends on those fallbacks.
 */
#include "SorvikKit/records/InstallResponse.h"

#include "tests/SorvikKit/EngineFixture.h"

#include <gtest/gtest.h>

using namespace sorvik;
using sorvik::test::engineLine;

namespace {

CLIInfo cliOf(const char *text)
{
    return json::decodeText<CLIInfo>(text);
}

} // namespace

TEST(InstallResponse, DecodesTheInstallOutput)
{
    const auto r = json::decode<InstallResponse>(engineLine("install.json"));
    // The list of errors is present but empty here, which differs from the unset list that "{}"
    // gives further below.
    ASSERT_TRUE(r.errors);
    EXPECT_TRUE(r.errors->empty());
    // Each level is optional, so they are tested from the outside in, and the lines below may then
    // dereference them.
    ASSERT_TRUE(r.results && r.results->cli && r.results->agents);
    const auto &cli = *r.results->cli;
    EXPECT_EQ(cli.status, LinkStatus::installed);
    EXPECT_TRUE(cli.onPath);
    EXPECT_EQ(cli.profile, (ProfileInfo { { "/home/ann/.bashrc", false }, ProfileState::added }));
    // A shell reads its profile when it starts, so the note for an added line asks for a new
    // window; the note for a line already present does not.
    EXPECT_EQ(cli.profile->note(), "one line added. Open a new Terminal window to use sorvik.");

    const auto &agents = *r.results->agents;
    ASSERT_EQ(agents.size(), 3u);
    EXPECT_EQ(agents[0].skillFile()->display, "/home/ann/.claude/skills/sorvik/SKILL.md");
    EXPECT_EQ(agents[0].noteFile()->display, "/home/ann/.claude/CLAUDE.md");
    EXPECT_TRUE(agents[1].skillFile());
    EXPECT_FALSE(agents[1].noteFile());
    EXPECT_TRUE(agents[1].mayNotLoad);
    EXPECT_EQ(agents[1].instructions, InstallState::none);
    EXPECT_FALSE(agents[2].present);
    EXPECT_TRUE(agents[2].copyText);
}

TEST(InstallResponse, DecodingFallbacks)
{
    const auto empty = cliOf("{}");
    EXPECT_EQ(empty.status, LinkStatus::unknown);
    EXPECT_FALSE(empty.path || empty.target || empty.replacedFrom || empty.profile);
    // onPath is true unless the answer says false. Missing or null information must not lead to
    // the advice to edit the shell profile.
    EXPECT_TRUE(empty.onPath);
    EXPECT_FALSE(cliOf(R"({"on_path":false})").onPath);
    EXPECT_TRUE(cliOf(R"({"on_path":null})").onPath);
    EXPECT_EQ(cliOf(R"({"status":"linked"})").status, LinkStatus::unknown);
    EXPECT_EQ(cliOf(R"({"status":"installed_other"})").status, LinkStatus::installedOther);

    // A broken profile spoils only the profile.
    const auto noState = cliOf(R"({"status":"installed","profile":{"path":{"display":"/h/.zshrc"}}})");
    EXPECT_EQ(noState.status, LinkStatus::installed);
    EXPECT_FALSE(noState.profile);
    EXPECT_FALSE(cliOf(R"({"profile":{"path":"/h/.zshrc","state":"added"}})").profile);
    // An unknown state word keeps the profile and sets its state to unknown; a path given as a
    // bare string, as in the line above, loses the whole profile.
    EXPECT_EQ(cliOf(R"({"profile":{"path":{"display":"/h/.zshrc"},"state":"changed"}})").profile->state,
              ProfileState::unknown);
    EXPECT_EQ(cliOf(R"({"profile":{"path":{"display":"/h/.zshrc"},"state":"present"}})").profile->note(),
              "one line, between sorvik markers");

    // A broken path list spoils only the paths.
    const auto agent = json::decodeText<AgentInfo>(R"({"name":"codex","paths":"~/.codex","skill":"stale"})");
    EXPECT_TRUE(agent.paths.empty());
    EXPECT_FALSE(agent.present);
    EXPECT_EQ(agent.skill, InstallState::unknown);
    // The one entry has no display text. The list comes out empty and the agent still decodes.
    EXPECT_TRUE(json::decodeText<AgentInfo>(R"({"name":"codex","paths":[{"lossy":true}]})").paths.empty());

    const auto bare = json::decodeText<InstallResponse>("{}");
    EXPECT_FALSE(bare.errors);
    EXPECT_FALSE(bare.results);
    const auto withErrors = json::decodeText<InstallResponse>(
        R"({"errors":[{"code":"not_writable","message":"~/.local/bin is read-only"}],"results":{"agents":[]}})");
    EXPECT_EQ(withErrors.errors->at(0).message, "~/.local/bin is read-only");
    EXPECT_FALSE(withErrors.results->cli);

    // Here leniency ends: text that is not a JSON object, an agent without a name, a flag or
    // status of the wrong type, and an error without a message. A single bad agent or cli group
    // fails the entire response.
    const char *failing[] = {
        "",
        "[]",
        R"({"results":{"agents":[{"present":true}]}})",
        R"({"results":{"agents":[{"name":"claude","present":"yes"}]}})",
        R"({"results":{"cli":{"on_path":"no"}}})",
        R"({"results":{"cli":{"status":3}}})",
        R"({"errors":[{"code":"x"}]})",
    };
    for (const char *text : failing)
        EXPECT_THROW(json::decodeText<InstallResponse>(text), json::DecodeError) << text;
}

TEST(LinkStatusSentence, DescribesEachLinkState)
{
    // Paths below this folder are shortened in the text, so /home/ann/bin/sorvik is shown as
    // ~/bin/sorvik.
    const std::string home = "/home/ann";
    auto sentence = [&](const char *cli) {
        // The flag stays false for the table. When it is true, as in the last check, even an
        // installed link gets the advice to move the app.
        return LinkStatusSentence::make(cliOf(cli), false, home);
    };
    struct Case
    {
        const char *cli;
        const char *text;
    };
    // Without a path, not_installed names ~/.local/bin/sorvik. For installed_other the target
    // picks the wording: one inside libexec/disk-sorvik is called another copy and shown as the
    // folder above libexec, ~/opt/disk-sorvik; a different target is named as it is; and with no
    // target the text says "something else".
    const Case cases[] = {
        { R"({"status":"not_installed"})",
          "Off. Turn it on to use this app\u2019s engine in Terminal. Disk Sorvik links ~/.local/bin/sorvik to the app "
          "and, if Terminal needs it, adds one line to your shell profile." },
        { R"({"status":"not_installed","path":{"display":"/home/ann/bin/sorvik"}})",
          "Off. Turn it on to use this app\u2019s engine in Terminal. Disk Sorvik links ~/bin/sorvik to the app and, "
          "if Terminal needs it, adds one line to your shell profile." },
        { R"({"status":"installed"})", "Ready in Terminal: the same engine as this app, as a command." },
        { R"({"status":"installed_other","path":{"display":"/home/ann/.local/bin/sorvik"},
             "target":{"display":"/home/ann/opt/disk-sorvik/libexec/disk-sorvik/sorvik"}})",
          "Linked to another copy of Disk Sorvik, at ~/opt/disk-sorvik. Turn it off and on to link this one." },
        { R"({"status":"installed_other","path":{"display":"/home/ann/.local/bin/sorvik"},
             "target":{"display":"/usr/local/bin/sorvik-dev"}})",
          "~/.local/bin/sorvik runs /usr/local/bin/sorvik-dev, so Disk Sorvik leaves it alone." },
        { R"({"status":"installed_other","path":{"display":"/home/ann/.local/bin/sorvik"}})",
          "~/.local/bin/sorvik runs something else, so Disk Sorvik leaves it alone." },
        { R"({"status":"broken"})",
          "The link points to a copy of Disk Sorvik that\u2019s gone. Turn it on to link this copy." },
        { R"({"status":"conflict","path":{"display":"/home/ann/.local/bin/sorvik"}})",
          "Another file is already at ~/.local/bin/sorvik, so Disk Sorvik leaves it alone." },
        { R"({})", "Disk Sorvik couldn\u2019t tell whether sorvik is linked." },
    };
    for (const auto &c : cases) {
        const auto s = sentence(c.cli);
        EXPECT_EQ(s.text, c.text) << c.cli;
        // No row sets on_path to false, so none may offer a line for the shell profile.
        EXPECT_FALSE(s.shellLine) << c.cli;
    }

    const auto offPath = sentence(R"({"status":"installed","on_path":false})");
    EXPECT_EQ(offPath.text,
              "Linked, but Disk Sorvik can\u2019t set up your shell. Add this line to its profile, then "
              "open a new Terminal window:");
    // $HOME is left for the shell to expand, so the line does not contain the user's actual
    // folder.
    EXPECT_EQ(offPath.shellLine, R"(export PATH="$HOME/.local/bin:$PATH")");

    // No CLIInfo at all means there is no answer yet, which must read differently from an answer
    // whose status is unknown.
    EXPECT_EQ(LinkStatusSentence::make(std::nullopt, false, home).text, "Checking\u2026");
    EXPECT_EQ(LinkStatusSentence::make(cliOf(R"({"status":"installed"})"), true, home).text,
              "Move Disk Sorvik to your Applications folder first. A link to this copy would break when it moves.");
}
