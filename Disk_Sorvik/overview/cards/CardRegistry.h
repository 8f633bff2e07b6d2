#pragma once
// Which cards the Overview's grid can show and how each is made, from the one table in Cards.inc.

#include "SorvikKit/overview/OverviewCard.h"

#include <functional>

class QWidget;

namespace sorvik {

struct CardContext;

// Makes a new card view, owned by the caller.
using CardFactory = std::function<QWidget *(CardContext &)>;
// The factory of a card, or an empty one when the app has no view for it.
using CardLookup = std::function<CardFactory(OverviewCard)>;

class CardRegistry
{
public:
    CardRegistry() = delete;

    static CardFactory factory(OverviewCard card);
    static bool has(OverviewCard card) { return bool(factory(card)); }
    static CardLookup lookup() { return &CardRegistry::factory; }
};

} // namespace sorvik
