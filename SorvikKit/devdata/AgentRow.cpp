/*
 * Turns the engine's record of an agent into a row for display. The name is kept as the raw
 * identifier and becomes readable text when displayName is called, through a table first and
 * capitalization otherwise.
 */
#include "SorvikKit/devdata/AgentRow.h"

#include <QString>

#include <array>
#include <utility>

namespace sorvik {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kAgentNames { {
    { "claude", "Claude Code" },
    { "codex", "Codex" },
    { "cursor", "Cursor" },
    { "gemini", "Gemini CLI" },
    { "copilot", "GitHub Copilot" },
    { "kiro", "Kiro" },
    { "cline", "Cline" },
    { "windsurf", "Windsurf" },
    { "grok", "Grok" },
    { "vscode", "VS Code" },
    { "warp", "Warp" },
} };

// Each word's first letter in upper case and its other letters in lower case.
std::string capitalized(std::string_view text)
{
    QString words = QString::fromUtf8(text.data(), qsizetype(text.size()));
    bool wordStart = true;
    for (QChar &c : words) {
        c = wordStart ? c.toUpper() : c.toLower();
        // Any character that is not a letter or digit starts a new word, so "my-agent2x" becomes
        // "My-Agent2x": the x follows a digit and stays lower.
        wordStart = !c.isLetterOrNumber();
    }
    return words.toStdString();
}

} // namespace

AgentRow AgentRow::from(const AgentInfo &info)
{
    // The values follow the field order of AgentRow; the two paths start empty and are filled
    // below when the engine names a file.
    AgentRow row { info.name, info.present, info.skill, info.instructions, info.mayNotLoad, info.copyText, {}, {} };
    if (const auto skill = info.skillFile())
        row.skillPath = skill->display;
    if (const auto note = info.noteFile())
        row.notePath = note->display;
    return row;
}

std::string AgentRow::displayName(std::string_view identifier)
{
    for (const auto &[known, name] : kAgentNames) {
        if (known == identifier)
            return std::string(name);
    }
    return capitalized(identifier);
}

} // namespace sorvik
