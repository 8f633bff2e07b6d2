#pragma once
// One section of a findings page: the findings of one tool, or (on the Developer page) the projects
// whose build output and dependencies were found.

#include "SorvikKit/devdata/DeveloperProject.h"
#include "SorvikKit/records/FindingsResult.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct FindingSection
{
    static constexpr std::string_view kProjectsId = "project:section";

    std::string id; // "tool:<tool>", or kProjectsId
    std::string title; // the tool's name, or "Projects"
    std::vector<Finding> items; // empty in the Projects section
    std::vector<DeveloperProject> projects; // only in the Projects section
    std::uint64_t totalBytes = 0;

    bool isProjects() const { return id == kProjectsId; }

    // One section per tool ("Other" for findings without one), in the order the tools first appear,
    // each with its findings in list order.
    static std::vector<FindingSection> byTool(const std::vector<Finding> &findings);
    // Largest total first; equal totals by title in the file manager's order.
    static void sortBySize(std::vector<FindingSection> &sections);
    bool operator==(const FindingSection &) const = default;
};

} // namespace sorvik
