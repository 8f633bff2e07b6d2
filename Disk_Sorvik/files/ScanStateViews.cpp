#include "Disk_Sorvik/files/ScanStateViews.h"

#include "Disk_Sorvik/files/ProgressFollower.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikUI/controls/BusyIndicator.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/Format.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kMessageWidth = 460;

QString tr(const char *text)
{
    return QCoreApplication::translate("ScanStateViews", text);
}

QLabel *label(const QString &text, TextStyle style, bool secondary, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Typography::font(style));
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The kit's busy indicator in the muted ink of whatever look it is drawn in.
class MutedBusy : public BusyIndicator
{
public:
    explicit MutedBusy(int side)
        : BusyIndicator(side, Theme::inkSecondary.resolve(Look::light))
    { }

protected:
    void changeEvent(QEvent *event) override
    {
        BusyIndicator::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            setColor(Theme::inkSecondary.resolve(this));
    }
    void showEvent(QShowEvent *event) override
    {
        setColor(Theme::inkSecondary.resolve(this));
        BusyIndicator::showEvent(event);
    }
};

// What a running scan does now and what it has found so far.
QString phaseText(const std::optional<ProgressEvent> &latest)
{
    using Phase = ProgressEvent::Phase;
    if (!latest)
        return tr("Reading folders…");
    switch (latest->phase) {
    case Phase::LoadingCache:
        return tr("Loading the last scan…");
    case Phase::ReplayingChanges:
        return tr("Checking changes…");
    case Phase::Summarizing:
        return tr("Summarizing…");
    case Phase::Saving:
        return tr("Saving…");
    default:
        return tr("Reading folders…");
    }
}

QString countersText(const std::optional<ProgressEvent> &latest)
{
    const auto count = [&](std::optional<std::uint64_t> ProgressEvent::*field) {
        return latest ? ((*latest).*field).value_or(0) : 0;
    };
    return QString::fromStdString(Format::folders(count(&ProgressEvent::directoriesRead)) + " · " +
                                  Format::files(count(&ProgressEvent::filesSeen)) + " · " +
                                  Format::bytes(count(&ProgressEvent::allocatedBytes)) + " found");
}

void follow(ScanStore &scan, QWidget *view, const std::function<void()> &refresh)
{
    new ProgressFollower(scan.progress(), refresh, view);
    refresh();
}

} // namespace

QWidget *ScanStateViews::message(const QString &objectName, const QString &title, const QString &text,
                                 const QList<QWidget *> &actions)
{
    auto *view = new QWidget;
    view->setObjectName(objectName);
    auto *titleLabel = label(title, TextStyle::title2, false, view);
    QFont font = titleLabel->font();
    font.setWeight(QFont::DemiBold);
    titleLabel->setFont(font);
    titleLabel->setObjectName(QStringLiteral("message.title"));
    auto *textLabel = label(text, TextStyle::body, true, view);
    textLabel->setObjectName(QStringLiteral("message.text"));
    textLabel->setWordWrap(true);
    textLabel->setVisible(!text.isEmpty());

    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);
    column->addStretch(1);
    for (QLabel *label : { titleLabel, textLabel }) {
        // Centred by the stretches around it, so a wrapped sentence gets the height it needs.
        label->setAlignment(Qt::AlignHCenter);
        label->setMaximumWidth(kMessageWidth);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *line = new QHBoxLayout;
        line->addStretch(1);
        line->addWidget(label, 100);
        line->addStretch(1);
        column->addLayout(line);
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    for (QWidget *action : actions)
        row->addWidget(action);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    return view;
}

QWidget *ScanStateViews::engineStopped(EngineStore &engine, const QString &message)
{
    auto *restart = new QPushButton(tr("Restart"));
    restart->setObjectName(QStringLiteral("engineStopped.restart"));
    PointerCursor::apply(restart);
    QObject::connect(restart, &QPushButton::clicked, &engine, [&engine] { engine.retry(); });
    return ScanStateViews::message(QStringLiteral("engineStopped"),
                                   tr("Disk Sorvik stopped working in the background."), message, { restart });
}

QWidget *ScanStateViews::scanning(ScanStore &scan)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("scanning"));
    auto *phase = label({}, TextStyle::title3, false, view);
    auto *counters = label({}, TextStyle::callout, true, view);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(20);
    column->addStretch(1);
    column->addWidget(busy(32), 0, Qt::AlignHCenter);
    column->addWidget(phase, 0, Qt::AlignHCenter);
    column->addWidget(counters, 0, Qt::AlignHCenter);
    column->addStretch(1);
    follow(scan, view, [&scan, phase, counters] {
        phase->setText(phaseText(scan.progress().latest()));
        counters->setText(countersText(scan.progress().latest()));
    });
    return view;
}

QWidget *ScanStateViews::failed(ScanStore &scan, const QString &message)
{
    auto *again = new ProminentButton(tr("Try Again"));
    again->setObjectName(QStringLiteral("scanFailed.tryAgain"));
    QObject::connect(again, &QPushButton::clicked, &scan, [&scan] { scan.scan(); });
    return ScanStateViews::message(QStringLiteral("scanFailed"), tr("The Scan Failed"), message, { again });
}

QWidget *ScanStateViews::progressLine(ScanStore &scan)
{
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("scanProgressLine"));
    auto *phase = label({}, TextStyle::body, false, line);
    auto *counters = label({}, TextStyle::callout, true, line);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(12);
    row->addWidget(busy(14));
    row->addWidget(phase);
    row->addWidget(counters);
    row->addStretch(1);
    follow(scan, line, [&scan, phase, counters] {
        phase->setText(phaseText(scan.progress().latest()));
        counters->setText(countersText(scan.progress().latest()));
    });
    return line;
}

QWidget *ScanStateViews::accessBanner()
{
    auto *banner = new QWidget;
    banner->setObjectName(QStringLiteral("accessBanner"));
    auto *symbol = new QLabel(banner);
    symbol->setPixmap(Icons::tinted("exclamationmark.triangle.fill", QSize(16, 16),
                                    Theme::brandOrange.resolve(Look::light), banner->devicePixelRatioF()));
    auto *text = label(tr("Full Disk Access is off, so some folders are skipped."), TextStyle::callout, false, banner);
    text->setWordWrap(true);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(symbol);
    row->addWidget(text, 1);
    return banner;
}

QWidget *ScanStateViews::busy(int side)
{
    return new MutedBusy(side);
}

QWidget *ScanStateViews::spinner()
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("loading"));
    auto *column = new QVBoxLayout(holder);
    column->addStretch(1);
    column->addWidget(busy(18), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return holder;
}

} // namespace sorvik
