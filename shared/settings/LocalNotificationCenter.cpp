/*
 * Calls the observers registered under a notice's name directly, before the post returns. Both
 * ways of posting meet in deliver, where a null payload stands for one that could not be read.
 */
#include "shared/settings/LocalNotificationCenter.h"

#include <vector>

namespace sorvik {

void LocalNotificationCenter::post(std::string_view name, const PropertyDictionary &userInfo)
{
    deliver(name, &userInfo);
}

void LocalNotificationCenter::postWithoutPayload(std::string_view name)
{
    deliver(name, nullptr);
}

void LocalNotificationCenter::deliver(std::string_view name, const PropertyDictionary *userInfo)
{
    // Copy first: an observer may add or remove observers while it runs.
    std::vector<Observer> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[token, entry] : m_observers) {
            if (entry.name == name)
                targets.push_back(entry.observer);
        }
    }
    // The mutex is free by now, so observers may call back into this object. One removed during
    // this loop is still called if it was already copied.
    for (const auto &observer : targets)
        observer(userInfo);
}

NotificationCenter::Token LocalNotificationCenter::addObserver(std::string_view name, Observer observer)
{
    std::lock_guard lock(m_mutex);
    const Token token = m_next++;
    m_observers.emplace(token, Entry { std::string(name), std::move(observer) });
    return token;
}

void LocalNotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(m_mutex);
    m_observers.erase(token);
}

} // namespace sorvik
