#include "tools/render-pages/window/FixtureEngine.h"

#include "shared/core/JsonDecode.h"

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
    std::string answer;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return EngineError::notRunning();
        const json::Json request = json::parse(line);
        if (!request.contains("args"))
            return std::nullopt; // a cancel line
        const auto found = m_answers.find(request.at("args").at(0).get<std::string>());
        if (found == m_answers.end())
            return std::nullopt;
        json::Json final = json::parse(found->second);
        final["id"] = request.at("id");
        answer = final.dump();
        deliver = m_handlers.line;
    }
    if (deliver)
        deliver(std::move(answer));
    return std::nullopt;
}

void FixtureEngine::stop()
{
    std::function<void(std::optional<EngineError>)> ended;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return;
        m_running = false;
        ended = m_handlers.ended;
    }
    if (ended)
        ended(std::nullopt);
}

} // namespace sorvik::render
