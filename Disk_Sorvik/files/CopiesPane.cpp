/*
 * Joins the duplicates store and the job centre to a list of copies under a header. setGroup()
 * fills both the header and the model. A click on a check box runs through the model's callback to
 * the store's toggle(), and the store's selectionChanged leads back through refreshTicks() to the
 * model. The pane keeps references to the store and the job centre, so both must outlive it.
 */
#include "Disk_Sorvik/files/CopiesPane.h"

#include "Disk_Sorvik/files/CopiesModel.h"
#include "Disk_Sorvik/files/CopyRowDelegate.h"
#include "Disk_Sorvik/files/DuplicateSetsModel.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/files/DuplicatesStore.h"
#include "SorvikKit/records/ScanScope.h"
#include "SorvikUI/files/Thumbnail.h"
#include "SorvikUI/theme/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kThumbnailSide = 96;
constexpr int kTitleLines = 2;

// The set's name in at most two lines, broken anywhere when it has no spaces, and cut in the middle
// when even two lines are too short.
class SetTitle : public QWidget
{
public:
    explicit SetTitle(QWidget *parent)
        : QWidget(parent)
    {
        QFont font = Typography::font(TextStyle::title3);
        font.setWeight(QFont::DemiBold);
        // Set on the widget itself so that font() and fontMetrics(), used for wrapping, cutting
        // and painting, all agree.
        setFont(font);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    void setText(const QString &text)
    {
        m_text = text;
        setAccessibleName(text);
        // The height depends on the text, so the layout has to ask for it again; a repaint alone
        // would keep the old height.
        updateGeometry();
        update();
    }
    const QString &text() const { return m_text; }

    // 200 is just a nominal width; the layout gets the real height from heightForWidth().
    QSize sizeHint() const override { return { 200, heightForWidth(200) }; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return static_cast<int>(lines(shown(width), width).size()) * fontMetrics().lineSpacing();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        int y = 0;
        // Goes through the same shown() and lines() as heightForWidth(), so what is painted fits
        // the height that was asked for.
        for (const QString &line : lines(shown(width()), width())) {
            painter.drawText(QRect(0, y, width(), fontMetrics().lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += fontMetrics().lineSpacing();
        }
    }

private:
    QStringList lines(const QString &text, int width) const
    {
        QTextLayout layout(text, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList result;
        layout.beginLayout();
        // A line needs its width before the next one is created, because the next starts where
        // this one ends.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            result << text.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        return result;
    }

    // The name, cut in the middle until it fits the lines there are.
    QString shown(int width) const
    {
        QString text = m_text;
        // Narrows the budget by one average character until the wrapped text fits. At width 200
        // and an average of 8 it tries 400, then 392, then 384. The full 400 can still be too
        // much, because wrapping at words leaves gaps at line ends. Each try cuts m_text afresh,
        // so ellipses don't pile up. The loop also ends when the budget runs out, so in a very
        // narrow widget the result may still need more lines; at width 0 the name is returned
        // uncut.
        for (int budget = kTitleLines * width; budget > 0 && lines(text, width).size() > kTitleLines;
             budget -= fontMetrics().averageCharWidth())
            text = fontMetrics().elidedText(m_text, Qt::ElideMiddle, budget);
        return text;
    }

    QString m_text;
};

} // namespace

CopiesPane::CopiesPane(DuplicatesStore &duplicates, JobCenter &jobs, FileActions actions, QWidget *parent)
    : QWidget(parent)
    , m_duplicates(duplicates)
    , m_jobs(jobs)
    , m_actions(std::move(actions))
    , m_thumbnail(new Thumbnail(std::nullopt, kThumbnailSide, this))
    , m_title(new SetTitle(this))
    , m_subtitle(new QLabel(this))
    , m_copies(new QListView(this))
    , m_model(new CopiesModel(
          ScanScope::homeDirectory(),
          [&duplicates](const auto &member, const auto &group) { duplicates.toggle(member, group); }, this))
{
    setObjectName(QStringLiteral("duplicates.copies"));
    m_title->setObjectName(QStringLiteral("duplicates.copies.title"));
    m_subtitle->setObjectName(QStringLiteral("duplicates.copies.subtitle"));
    // Keeps markup characters in the text from being read as rich text.
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setFont(Typography::font(TextStyle::body));
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);

    m_copies->setObjectName(QStringLiteral("duplicates.copies.list"));
    m_copies->setAccessibleName(tr("Copies"));
    m_copies->setModel(m_model);
    // The view does not take ownership of its delegate, so the list is made its parent.
    m_copies->setItemDelegate(new CopyRowDelegate(m_copies));
    m_copies->setSelectionMode(QAbstractItemView::NoSelection);
    m_copies->setFrameShape(QFrame::NoFrame);
    m_copies->viewport()->setAutoFillBackground(false);
    // Lets the view measure one row for all of them. This holds as long as
    // CopyRowDelegate::sizeHint() ignores the index.
    m_copies->setUniformItemSizes(true);
    m_copies->setMouseTracking(true);
    m_copies->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the position comes in viewport coordinates, which is why indexAt() takes
    // it as it is and the viewport maps it to the screen.
    connect(m_copies, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_copies->indexAt(at);
        if (QMenu *menu = index.isValid() ? menuFor(index.row()) : nullptr) {
            // popup() returns at once, so the menu has to delete itself when it closes; without
            // this each one would stay until the pane is destroyed.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_copies->viewport()->mapToGlobal(at));
        }
    });

    auto *headerText = new QVBoxLayout;
    headerText->setSpacing(4);
    headerText->addStretch(1);
    headerText->addWidget(m_title);
    headerText->addWidget(m_subtitle);
    headerText->addStretch(1);
    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(m_thumbnail);
    header->addLayout(headerText, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addLayout(header);
    column->addWidget(m_copies, 1);

    connect(&duplicates, &DuplicatesStore::selectionChanged, this, &CopiesPane::refreshTicks);
    connect(&jobs, &JobCenter::runningChanged, this, &CopiesPane::refreshTicks);
    // The signals only report later changes, so the state that already exists is fetched once
    // here.
    refreshTicks();
}

const DuplicatesResult::Group &CopiesPane::group() const
{
    return m_model->group();
}

void CopiesPane::setGroup(const DuplicatesResult::Group &group, const std::vector<PathValue> &roots)
{
    m_model->setGroup(group, roots);
    // m_title is a plain QWidget in the header because SetTitle is local to this source. The cast
    // holds because the constructor puts a SetTitle there.
    static_cast<SetTitle *>(m_title)->setText(DuplicateSetsModel::title(group));
    m_subtitle->setText(DuplicateSetsModel::subtitle(group));
    // The first copy that can be read names the file to show.
    std::optional<QString> shown;
    for (const auto &member : group.members) {
        if (!member.path.lossy) {
            shown = QString::fromStdString(member.path.display);
            break;
        }
    }
    // When every path is lossy, the thumbnail gets no path, which also clears the one from the
    // previous set.
    m_thumbnail->setPath(shown);
}

void CopiesPane::refreshTicks()
{
    m_model->setSelection(m_duplicates.selection());
    // Only a cleanup locks the ticks; during other jobs they can still be changed.
    m_model->setDeleting(m_jobs.running() == JobCenter::Job::Cleanup);
}

QMenu *CopiesPane::menuFor(int row)
{
    // A row outside the list gives an invalid index, which member() answers with null.
    const auto *member = m_model->member(m_model->index(row));
    if (!member || member->path.lossy)
        return nullptr;
    // Copied into the actions, since the group may be replaced while the menu is open and the
    // member pointer would then dangle.
    const QString path = QString::fromStdString(member->path.display);
    auto *menu = new QMenu(this);
    menu->addAction(tr("Preview"), this, [this, path] { m_actions.preview(path); });
    menu->addAction(tr("Show in Files"), this, [this, path] { m_actions.showInFiles({ path }); });
    menu->addSeparator();
    menu->addAction(tr("Copy Path"), this, [path] { FileActions::copy(path); });
    return menu;
}

} // namespace sorvik

#include "moc_CopiesPane.cpp"
