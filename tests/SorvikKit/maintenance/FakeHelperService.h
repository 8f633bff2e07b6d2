#pragma once
// The privileged helper as a test plays it: a status the test sets, and the additions, removals and
// runs it was asked for, each answered when the test says.

#include "SorvikKit/maintenance/HelperService.h"

#include <utility>
#include <vector>

namespace sorvik::test {

class FakeHelperService final : public HelperService
{
public:
    HelperStatus status() const override
    {
        ++statusReads;
        return currentStatus;
    }
    void registerHelper(ChangeDone done) override { registrations.push_back(std::move(done)); }
    void unregisterHelper(ChangeDone done) override { removals.push_back(std::move(done)); }
    void run(const PrivilegedHelper::Task &task, RunDone done) override { runs.emplace_back(task, std::move(done)); }

    // Answers the oldest run still waiting.
    void answerRun(HelperRunResult result)
    {
        auto [task, done] = std::move(runs.front());
        runs.erase(runs.begin());
        done(std::move(result));
    }

    HelperStatus currentStatus = HelperStatus::enabled;
    mutable int statusReads = 0;
    std::vector<ChangeDone> registrations;
    std::vector<ChangeDone> removals;
    std::vector<std::pair<PrivilegedHelper::Task, RunDone>> runs;
};

} // namespace sorvik::test
