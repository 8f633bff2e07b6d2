/*
 * Expands the table in Cards.inc twice: first to declare the maker function of each row, then to
 * compare the requested card with the rows in turn.
 */
#include "Disk_Sorvik/overview/cards/CardRegistry.h"

namespace sorvik {

#define CARD(card, make) QWidget *make(CardContext &context);
#include "Disk_Sorvik/overview/cards/Cards.inc"
#undef CARD

CardFactory CardRegistry::factory([[maybe_unused]] OverviewCard card)
{
#define CARD(which, make)                                                                                              \
    if (card == OverviewCard::which)                                                                                   \
        return &make;
#include "Disk_Sorvik/overview/cards/Cards.inc"
#undef CARD
    // A card without a row gets an empty factory, which makes has() false.
    return {};
}

} // namespace sorvik
