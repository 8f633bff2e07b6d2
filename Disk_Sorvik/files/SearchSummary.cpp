/*
 * Turns one search answer and the report of its scan into two small lines of text. setAnswer
 * replaces both lines completely, so nothing from the previous answer stays behind. The totals
 * line is rich text, which is why its parts are escaped before they are joined, while the note
 * below it stays plain.
 */
#include "Disk_Sorvik/files/SearchSummary.h"

#include "Disk_Sorvik/files/SearchStates.h"
#include "shared/text/CountText.h"
#include "shared/text/Format.h"

#include <QLabel>
#include <QVBoxLayout>

namespace sorvik {
namespace {

QLabel *line(QWidget *parent)
{
    auto *label = search::textLabel({}, TextStyle::body, true, parent);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    return label;
}

// Escapes first and wraps after, so a "<" in the text shows as itself and the span still works as
// markup.
QString semibold(const std::string &text)
{
    return QStringLiteral("<span style=\"font-weight:600\">%1</span>")
        .arg(QString::fromStdString(text).toHtmlEscaped());
}

} // namespace

SearchSummary::SearchSummary(QWidget *parent)
    : QWidget(parent)
    , m_totals(line(this))
    , m_truncation(line(this))
{
    setObjectName(QStringLiteral("search.summary"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 8);
    column->setSpacing(2);
    // The counts in semibold among plain words: the only markup is ours, every text is escaped.
    m_totals->setTextFormat(Qt::RichText);
    m_totals->setObjectName(QStringLiteral("search.totals"));
    m_truncation->setObjectName(QStringLiteral("search.truncation"));
    column->addWidget(m_totals);
    column->addWidget(m_truncation);
}

QString SearchSummary::searchedText(const SearchResults &found, const ScanReport &report)
{
    return QString::fromStdString("Searched " + found.searchedEntriesText() + " in the scan from " +
                                  Format::relative(report.startedAt()) + ".");
}

void SearchSummary::setAnswer(const SearchResults &found, const ScanReport &report)
{
    const std::uint64_t count = found.total.count;
    const QString matches = semibold(CountText::of(count, "match", "matches"));
    // The searched sentence goes in without a span, so it is escaped here; semibold escapes the
    // other two parts itself.
    m_totals->setText(matches + QStringLiteral(" \u00B7 ") + semibold(Format::bytes(found.total.allocatedBytes)) +
                      QStringLiteral(" \u00B7 ") + searchedText(found, report).toHtmlEscaped());
    const auto note = found.truncationNote();
    m_truncation->setText(note ? QString::fromStdString(*note) : QString());
    // An answer without a note hides the line, and the column closes up.
    m_truncation->setVisible(note.has_value());
}

} // namespace sorvik

#include "moc_SearchSummary.cpp"
