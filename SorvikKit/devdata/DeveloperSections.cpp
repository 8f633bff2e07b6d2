/*
 * Splits a list of findings by rule: those whose rule is in projectRules() are grouped by parent
 * folder into one Projects section, the rest go to FindingSection::byTool. Sizes are added with
 * saturatingAdd at both levels, so a huge total does not wrap round to a small one and upset the
 * largest-first order.
 */
#include "SorvikKit/devdata/DeveloperSections.h"

#include "SorvikKit/devdata/StandardOrder.h"
#include "shared/core/SaturatingSum.h"
#include "shared/text/PathText.h"

#include <algorithm>
#include <map>

namespace sorvik {
namespace {

// The folder that holds path.
std::string parentOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    // "/srv/app/node_modules" gives "/srv/app" and "/app" gives "/", as cutting at slash 0 would
    // leave an empty path.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::vector<DeveloperProject> projectsOf(const std::vector<Finding> &findings)
{
    std::vector<DeveloperProject> projects;
    std::map<std::string, std::size_t> index;
    for (const Finding &finding : findings) {
        const std::string path = parentOf(finding.path.display);
        // The map keeps positions, not pointers, because push_back may move the projects. A new
        // path gets the position its project is about to take; a known path keeps its old one.
        auto [at, added] = index.try_emplace(path, projects.size());
        if (added)
            projects.push_back({ "project:" + path, path, std::string(PathText::lastComponent(path)), {}, 0 });
        DeveloperProject &project = projects[at->second];
        project.items.push_back(finding);
        project.totalBytes = saturatingAdd(project.totalBytes, finding.allocatedBytes);
    }
    const StandardOrder order;
    // Sorting makes the positions in index stale, so it waits until the findings are all placed.
    // Totals of 300 for /b, 500 for /c and 300 for /a give /c, /a, /b.
    std::stable_sort(projects.begin(), projects.end(), [&](const DeveloperProject &a, const DeveloperProject &b) {
        if (a.totalBytes != b.totalBytes)
            return a.totalBytes > b.totalBytes;
        return order(a.path, b.path);
    });
    return projects;
}

} // namespace

const std::set<std::string> &DeveloperSections::projectRules()
{
    // Build output, installed dependencies and bytecode: folders that sit inside a project.
    static const std::set<std::string> rules {
        "node_modules",      "cargo_target", "python_bytecode", "gradle_project_cache", "tox_envs",        "next_build",
        "node.node_modules", "python.venv",  "cargo.target",    "python.bytecode",      "xcode.build_dir",
    };
    return rules;
}

std::vector<FindingSection> DeveloperSections::sections(const std::vector<Finding> &findings)
{
    std::vector<Finding> inProjects;
    std::vector<Finding> byTool;
    for (const Finding &finding : findings)
        (projectRules().contains(finding.rule) ? inProjects : byTool).push_back(finding);

    std::vector<FindingSection> sections = FindingSection::byTool(byTool);
    FindingSection::sortBySize(sections);
    if (inProjects.empty())
        return sections;
    FindingSection projects { std::string(FindingSection::kProjectsId), "Projects", {}, projectsOf(inProjects), 0 };
    for (const DeveloperProject &project : projects.projects)
        projects.totalBytes = saturatingAdd(projects.totalBytes, project.totalBytes);
    // Added after sortBySize, which would otherwise move it among the tools by its total.
    sections.push_back(std::move(projects));
    return sections;
}

} // namespace sorvik
