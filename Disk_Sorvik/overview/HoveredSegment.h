#pragma once
// The id of the used-space slice under the pointer, shared by the views that show the same slices (the
// ring, the categories, the card grid), so one slice is marked in all of them.

#include <QObject>

#include <optional>
#include <string>

namespace sorvik {

class HoveredSegment : public QObject
{
    Q_OBJECT
public:
    explicit HoveredSegment(QObject *parent = nullptr)
        : QObject(parent)
    { }

    const std::optional<std::string> &id() const { return m_id; }
    // Announces only a different value.
    void set(std::optional<std::string> id)
    {
        if (id == m_id)
            return;
        m_id = std::move(id);
        Q_EMIT changed();
    }
    // Leaving a slice clears the mark only while it is still that slice's: another view may have taken
    // it already.
    void clearIf(const std::string &id)
    {
        if (m_id == id)
            set(std::nullopt);
    }

Q_SIGNALS:
    void changed();

private:
    std::optional<std::string> m_id;
};

} // namespace sorvik
