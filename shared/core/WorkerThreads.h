#pragma once
// Threads that each carry one piece of work with a state of its own. The work sets the state's atomic
// `finished` as its last step; finished threads are joined whenever a new one starts, so they never pile
// up. The owner asks the others to stop through their states, then joins them all. Used by one thread.

#include <list>
#include <memory>
#include <thread>
#include <utility>

namespace sorvik {

template<typename State> class WorkerThreads
{
public:
    WorkerThreads() = default;
    ~WorkerThreads() { joinAll(); }
    WorkerThreads(const WorkerThreads &) = delete;
    WorkerThreads &operator=(const WorkerThreads &) = delete;

    template<typename Work> void start(std::shared_ptr<State> state, Work &&work)
    {
        joinFinished();
        std::thread thread(std::forward<Work>(work));
        m_threads.emplace_back(std::move(state), std::move(thread));
    }

    void joinFinished()
    {
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if (!it->first->finished) {
                ++it;
                continue;
            }
            it->second.join();
            it = m_threads.erase(it);
        }
    }

    // How many have not been joined yet.
    std::size_t size() const { return m_threads.size(); }

    template<typename Visit> void forEach(Visit visit)
    {
        for (auto &entry : m_threads)
            visit(*entry.first);
    }

    void joinAll()
    {
        for (auto &entry : m_threads)
            entry.second.join();
        m_threads.clear();
    }

private:
    std::list<std::pair<std::shared_ptr<State>, std::thread>> m_threads;
};

} // namespace sorvik
