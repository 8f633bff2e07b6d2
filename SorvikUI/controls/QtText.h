#pragma once
// Texts cross from the stores (UTF-8 std::string) to the views (QString) here.

#include <QString>

#include <string_view>

namespace sorvik {

inline QString qtText(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace sorvik
