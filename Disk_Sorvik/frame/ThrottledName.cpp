#include "Disk_Sorvik/frame/ThrottledName.h"

#include <QLabel>

namespace sorvik {

ThrottledName::ThrottledName(QLabel *label, const Clock &clock)
    : m_label(label)
    , m_clock(clock)
{ }

void ThrottledName::setText(const QString &text)
{
    // A label with a name of its own tells readers of its name's changes only, not of its text's.
    m_label->setText(text);
    const SystemTime now = m_clock.now();
    if (m_label->accessibleName() == text || (m_namedAt && now - *m_namedAt < kInterval && now >= *m_namedAt))
        return;
    m_namedAt = now;
    m_label->setAccessibleName(text);
}

} // namespace sorvik
