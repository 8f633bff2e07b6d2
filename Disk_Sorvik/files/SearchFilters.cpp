/*
 * Lets the user narrow the search by kind, size, modification time, location and package contents.
 * Each choice copies the store's query, changes one part and hands it back; the controls then
 * follow the store through refresh(), so they also show changes made elsewhere. The kind, size and
 * modified menus are filled once, while the location menu is rebuilt whenever the query's chosen
 * folder changes.
 */
#include "Disk_Sorvik/files/SearchFilters.h"

#include "SorvikKit/files/SearchStore.h"
#include "SorvikUI/controls/ButtonText.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/PullDownButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/PathText.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>

namespace sorvik {
namespace {

using Kind = SearchQuery::Kind;
using Location = SearchQuery::Location;

QFont filterFont()
{
    QFont font = Typography::font(TextStyle::body);
    font.setPixelSize(12);
    return font;
}

// A plain item that hands the store the current query changed by change.
template<typename Change> void addChoice(QMenu *menu, const QString &title, SearchStore &search, Change change)
{
    // The query is read when the item is chosen, not when the menu is built, so filters set in the
    // meantime are kept. The store is held by reference and must outlive the menu; the change is
    // copied into the action.
    menu->addAction(title, menu, [&search, change] {
        SearchQuery query = search.query();
        change(query);
        search.setQuery(std::move(query));
    });
}

PullDownButton *menuButton(const QString &name, QWidget *parent)
{
    auto *button = new PullDownButton(parent);
    button->setObjectName(name);
    button->setFont(filterFont());
    // The menu is the button's child and goes with it; it starts empty and the build methods fill
    // it.
    button->setMenu(new QMenu(button));
    return button;
}

} // namespace

SearchFilters::SearchFilters(SearchStore &search, QWidget *parent)
    : QWidget(parent)
    , m_search(search)
    , m_kind(menuButton(QStringLiteral("search.kind"), this))
    , m_size(menuButton(QStringLiteral("search.size"), this))
    , m_modified(menuButton(QStringLiteral("search.modified"), this))
    , m_location(menuButton(QStringLiteral("search.location"), this))
    , m_packages(new QCheckBox(QStringLiteral("Inside apps and packages"), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (auto *menu : { m_kind, m_size, m_modified, m_location })
        row->addWidget(menu);
    m_packages->setObjectName(QStringLiteral("search.packages"));
    m_packages->setFont(filterFont());
    PointerCursor::apply(m_packages);
    row->addWidget(m_packages);
    row->addStretch(1);

    buildKindMenu();
    buildSizeMenu();
    buildModifiedMenu();
    // Toggled, not clicked: a screen reader's action toggles the box without a click.
    connect(m_packages, &QCheckBox::toggled, this, [this](bool on) {
        SearchQuery query = m_search.query();
        query.insidePackages = on;
        m_search.setQuery(std::move(query));
    });
    connect(&m_search, &SearchStore::changed, this, &SearchFilters::refresh);
    // This has to run before refresh(), which rebuilds the menu only when the folder differs from
    // m_chosenFolder. Both are empty for a query without a folder, so the menu would otherwise
    // stay without items.
    rebuildLocationMenu();
    refresh();
}

void SearchFilters::buildKindMenu()
{
    QMenu *menu = m_kind->menu();
    addChoice(menu, QStringLiteral("Any kind"), m_search, [](SearchQuery &q) { q.kind = Kind::any(); });
    addChoice(menu, QStringLiteral("Folders"), m_search, [](SearchQuery &q) { q.kind = Kind::folders(); });
    menu->addSeparator();
    for (const auto &info : kFileKinds) {
        // The lambda outlives the loop, so it gets its own copy of the kind.
        const FileKind kind = info.kind;
        addChoice(menu, qtText(info.title), m_search, [kind](SearchQuery &q) { q.kind = Kind::files(kind); });
    }
}

void SearchFilters::buildSizeMenu()
{
    for (const auto size : SearchQuery::kSizes) {
        addChoice(m_size->menu(), qtText(SearchQuery::title(size)), m_search,
                  [size](SearchQuery &q) { q.size = size; });
    }
}

void SearchFilters::buildModifiedMenu()
{
    for (const auto modified : SearchQuery::kModified) {
        // The line goes in just before this value, so its place in the menu depends on the order
        // of kModified.
        if (modified == SearchQuery::Modified::notIn6Months)
            m_modified->menu()->addSeparator();
        addChoice(m_modified->menu(), qtText(SearchQuery::title(modified)), m_search,
                  [modified](SearchQuery &q) { q.modified = modified; });
    }
}

void SearchFilters::rebuildLocationMenu()
{
    QMenu *menu = m_location->menu();
    // The menu owns its actions, so clearing it deletes them and the rebuild starts from nothing.
    menu->clear();
    for (const auto place : { Location::Case::everywhere, Location::Case::home, Location::Case::desktop,
                              Location::Case::documents, Location::Case::downloads }) {
        addChoice(menu, QString::fromStdString(Location::named(place).title()), m_search,
                  [place](SearchQuery &q) { q.location = Location::named(place); });
    }
    const Location &location = m_search.query().location;
    // An empty string stands for no folder item. For the home or desktop location it is empty; for
    // a folder such as /Volumes/Data it holds that path.
    m_chosenFolder = location.is == Location::Case::folder ? location.folder : std::string();
    if (!m_chosenFolder.empty()) {
        // Choosing the folder already chosen changes nothing.
        const Location chosen = Location::at(m_chosenFolder);
        addChoice(menu, buttonText(qtText(PathText::shown(chosen.title()))), m_search,
                  [chosen](SearchQuery &q) { q.location = chosen; });
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Choose Folder…"), this, [this] { chooseFolder(); });
}

QFileDialog *SearchFilters::chooseFolder()
{
    auto *dialog = new QFileDialog(window());
    dialog->setObjectName(QStringLiteral("searchFolderDialog"));
    // The dialog deletes itself once closed, so a caller must not keep the returned pointer beyond
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Search Here"));
    // The dialog belongs to the window, not to this row, and may outlive it; the guarded pointer
    // lets the handler notice.
    QPointer<SearchFilters> self(this);
    connect(dialog, &QFileDialog::fileSelected, dialog, [self](const QString &folder) {
        if (!self || folder.isEmpty())
            return;
        SearchQuery query = self->m_search.query();
        // encodeName() turns Qt's text into the bytes the file system uses for names.
        query.location = Location::at(QFile::encodeName(folder).toStdString());
        self->m_search.setQuery(std::move(query));
    });
    // open() returns at once, without waiting for an answer; the choice arrives through
    // fileSelected.
    dialog->open();
    return dialog;
}

void SearchFilters::refresh()
{
    const SearchQuery &query = m_search.query();
    // The last argument of each call tells whether the value differs from that filter's default,
    // which decides the colour of the label.
    setLabel(m_kind, query.kind.title(), query.kind != Kind::any());
    setLabel(m_size, std::string(SearchQuery::title(query.size)), query.size != SearchQuery::Size::any);
    setLabel(m_modified, std::string(SearchQuery::title(query.modified)), query.modified != SearchQuery::Modified::any);
    setLabel(m_location, PathText::shown(query.location.title()), query.location != Location::everywhere());
    const std::string folder = query.location.is == Location::Case::folder ? query.location.folder : std::string();
    // Going from Desktop to Home compares empty with empty and keeps the menu; going to a folder,
    // to another folder or away from one rebuilds it, so that it offers the folder now in use and
    // no earlier one.
    if (folder != m_chosenFolder)
        rebuildLocationMenu();
    // Without the blocker, setChecked() would emit toggled and send the store a query in answer to
    // its own change. It holds until the end of the method, so it must stay above that call.
    const QSignalBlocker quiet(m_packages);
    m_packages->setChecked(query.insidePackages);
}

void SearchFilters::setLabel(PullDownButton *menu, const std::string &title, bool away)
{
    const QString text = QString::fromStdString(title);
    menu->setText(buttonText(text));
    // Assistive tools get the title as it is, without what buttonText() does to it for the button.
    menu->setAccessibleName(text);
    menu->setProperty("awayFromDefault", away);
    QPalette palette = menu->palette();
    // The colour is resolved for the present look and stored in the palette, so it does not follow
    // a later change by itself; changeEvent() sees to that.
    const QColor ink = away ? Theme::textBlue.resolve(this) : Theme::ink.resolve(this);
    palette.setColor(QPalette::ButtonText, ink);
    menu->setPalette(palette);
}

void SearchFilters::changeEvent(QEvent *event)
{
    // A new palette can mean another look, so the labels are coloured again. The palettes that
    // setLabel() sets notify the buttons and not this widget, so refresh() does not set itself
    // off.
    if (event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}

} // namespace sorvik

#include "moc_SearchFilters.cpp"
