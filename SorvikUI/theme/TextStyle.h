#pragma once
// The named text styles of the pages, from the large page title down to the smallest caption.

namespace sorvik {

enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2,
};

} // namespace sorvik
