/*
 * Compares two names through one collator, which the constructor sets up once; names differing
 * only in case count as equal, so neither comes first.
 */
#include "SorvikKit/devdata/StandardOrder.h"

#include <QString>

namespace sorvik {

StandardOrder::StandardOrder()
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(true);
}

bool StandardOrder::operator()(const std::string &a, const std::string &b) const
{
    return m_collator.compare(QString::fromStdString(a), QString::fromStdString(b)) < 0;
}

} // namespace sorvik
