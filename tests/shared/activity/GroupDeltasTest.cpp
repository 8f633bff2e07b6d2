#include "shared/activity/GroupDeltas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace sorvik;

namespace {

// One process of a tree under a login shell. Times are in hundredths of a pass: the sampler passes at
// 0, 100, 200, …; a process whose life crosses none of them is never seen.
struct Member
{
    int parent; // index of its parent in the tree; -1 for the login shell
    int start;
    int end;
};

struct Tree
{
    const char *name;
    std::vector<Member> members; // the last of each branch is a dd, the others shells running a script
};

// The kernel's side of the counters: each process's counters hold its own bytes and, once it reaped
// them, its children's counters; an orphan goes to the session's subreaper, which reaps it.
class Kernel
{
public:
    static constexpr std::int32_t kSubreaper = 50;
    static constexpr std::int32_t kLoginShell = 60;
    static constexpr std::uint64_t kDdRate = 100'000; // bytes a hundredth: 10 MB a pass
    static constexpr std::uint64_t kScriptBytes = 4096; // what a script writes as it starts

    explicit Kernel(const Tree &tree)
        : m_tree(tree)
    {
        m_processes[kSubreaper] = { 1, 1, 5000, 0, "systemd" };
        m_processes[kLoginShell] = { kSubreaper, 2, 7000, 0, "bash" };
    }

    // Runs the tree to its end with a pass every 100, counting what the passes report.
    std::uint64_t countedByPasses()
    {
        std::set<int> times;
        const int last = std::max_element(m_tree.members.begin(), m_tree.members.end(), [](auto &a, auto &b) {
                             return a.end < b.end;
                         })->end;
        for (int t = 0; t <= last + 200; t += 100)
            times.insert(t);
        for (const Member &m : m_tree.members) {
            times.insert(m.start);
            times.insert(m.end);
        }
        GroupDeltas deltas;
        std::uint64_t counted = 0;
        int now = 0;
        for (const int t : times) {
            advance(t - now);
            now = t;
            for (std::size_t i = 0; i < m_tree.members.size(); ++i) {
                if (m_tree.members[i].start == t)
                    begin(i, t);
                if (m_tree.members[i].end == t)
                    end(pidOf(i));
            }
            if (t % 100 != 0)
                continue;
            const auto [samples, groups] = pass();
            for (const auto &change : deltas.next(samples, groups))
                counted += change.written;
        }
        return counted;
    }

    std::uint64_t writtenAfterFirstPass() const { return m_written; }

private:
    struct Process
    {
        std::int32_t parent;
        std::uint64_t start;
        std::uint64_t written;
        std::uint64_t rate;
        std::string name;
        bool running = true;
    };

    static std::int32_t pidOf(std::size_t member) { return 100 + static_cast<std::int32_t>(member); }

    bool isLeaf(std::size_t member) const
    {
        return std::none_of(m_tree.members.begin(), m_tree.members.end(),
                            [&](const Member &m) { return m.parent == static_cast<int>(member); });
    }

    void advance(int hundredths)
    {
        for (auto &[pid, p] : m_processes) {
            if (p.running) {
                p.written += p.rate * hundredths;
                m_written += p.rate * hundredths;
            }
        }
    }

    void begin(std::size_t member, int t)
    {
        const int parent = m_tree.members[member].parent;
        const std::int32_t parentPid = parent < 0 ? kLoginShell : pidOf(parent);
        // A child whose parent ended first is started by nobody: the tables never hold one.
        ASSERT_TRUE(m_processes.at(parentPid).running) << m_tree.name;
        const bool dd = isLeaf(member);
        const std::uint64_t first = dd ? 0 : kScriptBytes;
        m_processes[pidOf(member)] = { parentPid, static_cast<std::uint64_t>(t), first, dd ? kDdRate : 0,
                                       dd ? "dd" : "sh" };
        m_written += first;
    }

    void end(std::int32_t pid)
    {
        Process &p = m_processes.at(pid);
        p.running = false;
        for (auto &[child, c] : m_processes)
            if (c.running && c.parent == pid)
                c.parent = kSubreaper;
        Process &parent = m_processes.at(p.parent);
        (parent.running ? parent : m_processes.at(kSubreaper)).written += p.written;
    }

    std::pair<std::vector<ProcessSample>, std::map<std::int32_t, ProcessGroup>> pass() const
    {
        std::vector<ProcessSample> samples;
        std::map<std::int32_t, ProcessGroup> groups;
        for (const auto &[pid, p] : m_processes) {
            if (!p.running)
                continue;
            ProcessSample s;
            s.pid = pid;
            s.responsiblePID = pid;
            s.parentPID = p.parent;
            s.startTime = p.start;
            s.name = p.name;
            s.writtenBytes = p.written;
            samples.push_back(s);
            groups[pid] = { "tool:" + p.name, p.name, ProcessGroup::Kind::tool, std::nullopt, std::nullopt };
        }
        return { samples, groups };
    }

    const Tree &m_tree;
    std::map<std::int32_t, Process> m_processes;
    std::uint64_t m_written = 0;
};

} // namespace

// The kernel hands a reaped child's counters, with all it reaped in turn, to the parent (or to a
// subreaper, for an orphan). Whatever the tree's depth, whichever members were seen, and in
// whatever order they ended, the passes count every byte written once.
TEST(GroupDeltas, ProcessTreesCountEachByteOnce)
{
    const std::vector<Tree> trees = {
        // one level: bash → dd
        { "dd seen", { { -1, 150, 350 } } },
        { "dd unseen", { { -1, 120, 180 } } },
        // two levels: bash → sh → dd
        { "both seen, dd ends a pass before sh", { { -1, 110, 550 }, { 0, 150, 350 } } },
        { "both seen, dd ends just before sh", { { -1, 110, 370 }, { 0, 150, 350 } } },
        { "both seen, dd outlives sh by a pass", { { -1, 110, 250 }, { 0, 150, 450 } } },
        { "both seen, dd outlives sh within a pass", { { -1, 110, 330 }, { 0, 150, 360 } } },
        { "dd unseen, ends a pass before sh", { { -1, 110, 550 }, { 0, 220, 280 } } },
        { "dd unseen, ends just before sh", { { -1, 110, 390 }, { 0, 320, 360 } } },
        { "dd unseen, outlives sh", { { -1, 110, 330 }, { 0, 320, 360 } } },
        { "both unseen, dd first", { { -1, 110, 190 }, { 0, 120, 180 } } },
        { "both unseen, sh first", { { -1, 110, 150 }, { 0, 120, 180 } } },
        { "sh unseen, dd seen after it", { { -1, 110, 150 }, { 0, 120, 350 } } },
        { "a script of four dd, the slow one seen and ending with the script",
          { { -1, 110, 470 }, { 0, 120, 160 }, { 0, 170, 190 }, { 0, 210, 240 }, { 0, 250, 450 } } },
        // three levels: bash → sh → sh → dd
        { "all seen, ending within one pass, children first", { { -1, 110, 380 }, { 0, 120, 370 }, { 1, 130, 360 } } },
        { "all seen, dd a pass before both shells", { { -1, 110, 580 }, { 0, 120, 570 }, { 1, 130, 350 } } },
        { "middle shell unseen, dd seen after it", { { -1, 110, 450 }, { 0, 150, 180 }, { 1, 160, 350 } } },
        { "all unseen", { { -1, 110, 190 }, { 0, 120, 180 }, { 1, 130, 170 } } },
        { "dd outlives both shells within one pass", { { -1, 110, 330 }, { 0, 120, 320 }, { 1, 130, 360 } } },
        { "a script's script of quick and slow dd, all ending within one pass",
          { { -1, 110, 480 }, { 0, 120, 470 }, { 1, 130, 160 }, { 1, 170, 190 }, { 1, 250, 450 } } },
    };
    for (const Tree &tree : trees) {
        Kernel kernel(tree);
        const std::uint64_t counted = kernel.countedByPasses();
        EXPECT_EQ(counted, kernel.writtenAfterFirstPass()) << tree.name;
    }
}
