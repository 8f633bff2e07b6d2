#pragma once
// Names in the order a file manager lists them: case does not count, and digits compare as numbers
// ("Tool 2" before "Tool 10"), in the user's language.

#include <QCollator>

#include <string>

namespace sorvik {

class StandardOrder
{
public:
    StandardOrder();

    // a before b.
    bool operator()(const std::string &a, const std::string &b) const;

private:
    QCollator m_collator;
};

} // namespace sorvik
