#pragma once
// Notices delivered within one process, at once and on the posting thread: for tests and for parts
// of one program that follow each other.

#include "shared/settings/NotificationCenter.h"

#include <map>
#include <mutex>
#include <string>

namespace sorvik {

class LocalNotificationCenter final : public NotificationCenter
{
public:
    void post(std::string_view name, const PropertyDictionary &userInfo) override;
    // Delivers a notice whose payload could not be read, as a damaged message from outside would.
    void postWithoutPayload(std::string_view name);
    Token addObserver(std::string_view name, Observer observer) override;
    void removeObserver(Token token) override;

private:
    void deliver(std::string_view name, const PropertyDictionary *userInfo);

    struct Entry
    {
        std::string name;
        Observer observer;
    };
    std::mutex m_mutex;
    Token m_next = 1;
    std::map<Token, Entry> m_observers;
};

} // namespace sorvik
