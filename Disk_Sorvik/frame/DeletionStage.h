#pragma once
// Where a page's own deletion stands, as its bottom bar shows it: nothing of the page's is being
// deleted (the page's row of ticked things), its deletion runs (progress with Stop), or it has ended
// (how, until Done).

namespace sorvik {

enum class DeletionStage { ticked, deleting, outcome };

} // namespace sorvik
