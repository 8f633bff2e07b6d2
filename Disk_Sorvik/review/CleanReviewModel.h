#pragma once
// The lines of the Safe to Clean review: a header per category, then its groups (collapsible when they
// hold several findings) or, for a category of one group, its findings directly. Holds the review and
// which groups are open; every click goes through the review, so counts and boxes change together.

#include "Disk_Sorvik/review/TickListModel.h"
#include "SorvikKit/approvals/CleanReview.h"

#include <set>
#include <string>

namespace sorvik {

class CleanReviewModel : public TickListModel
{
    Q_OBJECT
public:
    // How a finding's line stands: alone for its group, listed directly under its category, or under
    // an open group.
    enum class Style { single, flattened, child };

    explicit CleanReviewModel(std::string home, QObject *parent = nullptr);

    const CleanReview &review() const { return m_review; }
    // A new review: every group closed.
    void setReview(CleanReview review);
    bool isExpanded(const std::string &group) const { return m_expanded.contains(group); }

    int rowCount(const QModelIndex &parent = {}) const override;
    TickRow line(int row) const override;
    void press(int row, TickRow::Part part) override;

    // The line of a finding, group or section by its id; -1 when not shown.
    int rowOf(const std::string &id) const;

signals:
    void ticksChanged();

private:
    struct Line
    {
        TickRow::Kind kind = TickRow::Kind::item;
        std::size_t section = 0;
        std::size_t group = 0;
        std::size_t finding = 0;
        Style style = Style::single;
    };
    void rebuild();
    TickRow findingLine(const Finding &finding, Style style) const;

    std::string m_home;
    CleanReview m_review;
    std::set<std::string> m_expanded;
    std::vector<Line> m_lines;
};

} // namespace sorvik
