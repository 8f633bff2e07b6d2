#pragma once
// The Overview's labels: plain text (never markup) in one of the named text styles, in the ink or the
// secondary colour of the look in force.

#include "SorvikUI/theme/TextStyle.h"

#include <QFont>
#include <QLabel>

#include <string_view>

namespace sorvik {

class OverviewText
{
public:
    OverviewText() = delete;

    enum class Tone { primary, secondary };

    static QLabel *make(const QString &text, TextStyle style, Tone tone = Tone::primary, QWidget *parent = nullptr);
    static QLabel *make(std::string_view text, TextStyle style, Tone tone = Tone::primary, QWidget *parent = nullptr);
    // The style at semibold weight.
    static QFont semibold(TextStyle style);
};

inline QString qText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace sorvik
