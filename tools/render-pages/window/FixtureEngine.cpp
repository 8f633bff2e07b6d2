/*
 * Plays back stored JSON lines in place of a running engine. Handlers given to start are kept for
 * later; send finds the answer for the request's args, puts the request's id on each stored line
 * and delivers the lines before it returns. The mutex guards the handlers and the running flag,
 * and callbacks are copied under it but called after its release, so a handler can call send or
 * stop again without deadlock.
 */
#include "tools/render-pages/window/FixtureEngine.h"

#include "shared/core/JsonDecode.h"

#include <sstream>
#include <vector>

namespace sorvik::render {

std::optional<EngineError> FixtureEngine::start(Handlers handlers)
{
    std::lock_guard lock(m_mutex);
    m_handlers = std::move(handlers);
    m_running = true;
    return std::nullopt;
}

std::optional<EngineError> FixtureEngine::send(std::string line)
{
    std::function<void(std::string)> deliver;
    std::vector<std::string> answer;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return EngineError::notRunning();
        const json::Json request = json::parse(line);
        if (!request.contains("args"))
            return std::nullopt; // a cancel line
        const json::Json &args = request.at("args");
        // The longer key wins: args "report", "x" look for "report x" first, then for "report"
        // alone.
        auto found = args.size() > 1
            ? m_answers.find(args.at(0).get<std::string>() + " " + args.at(1).get<std::string>())
            : m_answers.end();
        if (found == m_answers.end())
            found = m_answers.find(args.at(0).get<std::string>());
        if (found == m_answers.end())
            return std::nullopt;
        std::istringstream lines(found->second);
        for (std::string text; std::getline(lines, text);) {
            json::Json each = json::parse(text);
            each["id"] = request.at("id");
            answer.push_back(each.dump());
        }
        deliver = m_handlers.line;
    }
    for (auto &each : answer)
        if (deliver)
            deliver(std::move(each));
    return std::nullopt;
}

void FixtureEngine::stop()
{
    std::function<void(std::optional<EngineError>)> ended;
    {
        std::lock_guard lock(m_mutex);
        // A repeated stop returns here, so ended is called at most once per start.
        if (!m_running)
            return;
        m_running = false;
        ended = m_handlers.ended;
    }
    if (ended)
        ended(std::nullopt);
}

} // namespace sorvik::render
