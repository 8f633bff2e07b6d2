#pragma once
// The text of a label that changes many times a second (a running scan's counters and clock), with a name
// for screen readers that follows it at most once every kInterval: readers that follow name changes would
// read out every change, as noise. The interval runs on the view's clock; the name catches up at the first
// change of the text after it.

#include "shared/core/Clock.h"

#include <chrono>
#include <optional>

class QLabel;
class QString;

namespace sorvik {

class ThrottledName
{
public:
    static constexpr std::chrono::seconds kInterval { 5 };

    ThrottledName(QLabel *label, const Clock &clock);

    void setText(const QString &text);

private:
    QLabel *m_label;
    const Clock &m_clock;
    std::optional<SystemTime> m_namedAt;
};

} // namespace sorvik
