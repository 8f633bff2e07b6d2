/*
 * Shows one file on one of three stacked pages: details, image or text. showFile() puts up the
 * name and icon at once and loads the content in the background; present() then switches to the
 * page that fits the result and emits loaded(). The generation counter ties a result to the
 * request it came from. fitImage() redraws the kept image for the current size, after loading and
 * on each resize.
 */
#include "SorvikUI/files/PreviewWindow.h"

#include "SorvikUI/files/Background.h"
#include "SorvikUI/files/FileIcons.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/Format.h"

#include <QAction>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QtMath>

namespace sorvik {
namespace {

constexpr int kIconSide = 128;

QLabel *label(TextStyle style, QWidget *parent)
{
    auto *text = new QLabel(parent);
    text->setFont(Typography::font(style));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return text;
}

QString facts(const PreviewContent &content)
{
    // Facts that are missing are left out, so the placeholder from showFile(), which has only a
    // name, gives an empty string.
    QStringList lines;
    if (!content.typeName.isEmpty())
        lines << content.typeName;
    if (content.size)
        lines << QString::fromStdString(Format::bytes(static_cast<std::uint64_t>(*content.size)));
    if (content.modified.isValid())
        lines << QObject::tr("Modified %1").arg(QLocale().toString(content.modified, QLocale::ShortFormat));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

PreviewWindow::PreviewWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_stack(new QStackedLayout(this))
    , m_imageView(new QLabel(this))
    , m_textView(new QPlainTextEdit(this))
    , m_details(makeDetails())
{
    setWindowTitle(tr("Preview"));
    // A closed preview goes, and with it its place among the windows screen readers list.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 480);
    m_imageView->setAlignment(Qt::AlignCenter);
    // A QLabel otherwise takes its pixmap's size as its minimum, and the window could not be made
    // smaller than the image last drawn.
    m_imageView->setMinimumSize(1, 1);
    m_textView->setReadOnly(true);
    m_textView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->document()->setDocumentMargin(12);
    // The first page added becomes the current one, so a new window starts on the details.
    m_stack->addWidget(m_details);
    m_stack->addWidget(m_imageView);
    m_stack->addWidget(m_textView);
    // Escape closes it, as it closes any preview on the desktop.
    auto *dismiss = new QAction(this);
    dismiss->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(dismiss, &QAction::triggered, this, &QWidget::close);
    addAction(dismiss);
}

// Runs inside the constructor's initializer list and sets m_icon, m_name and m_facts, which are
// declared after m_details. Those three must stay without default initializers: these would run
// after this call and overwrite the pointers.
QWidget *PreviewWindow::makeDetails()
{
    auto *details = new QWidget(this);
    auto *column = new QVBoxLayout(details);
    column->setSpacing(8);
    column->addStretch(1);
    m_icon = new QLabel(details);
    m_icon->setAlignment(Qt::AlignHCenter);
    m_name = label(TextStyle::title3, details);
    m_facts = label(TextStyle::callout, details);
    m_facts->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_icon);
    column->addWidget(m_name);
    column->addWidget(m_facts);
    column->addStretch(1);
    return details;
}

void PreviewWindow::showFile(const QString &path)
{
    m_path = path;
    m_loading = true;
    // If file A is requested as number 1 and B as number 2, A's late answer no longer matches the
    // counter and is dropped. The counter is read and changed on the main thread alone, so it
    // needs no lock.
    const quint64 generation = ++m_generation;
    setWindowTitle(QFileInfo(path).fileName());
    PreviewContent placeholder;
    placeholder.name = QFileInfo(path).fileName();
    // This also clears the previous image and text, so they are not left on show under the new
    // title.
    showDetails(placeholder);

    // The limit is in logical pixels and the loader wants device pixels: at a ratio of 1.5, 1600
    // becomes 2400.
    const int edge = qCeil(kMaxImageEdge * devicePixelRatioF());
    runInBackground<PreviewContent, PreviewWindow>(
        this, [path, edge] { return PreviewContent::load(path, edge); },
        [generation](PreviewWindow &self, PreviewContent content) {
            if (generation == self.m_generation)
                self.present(std::move(content));
        });
}

void PreviewWindow::present(PreviewContent content)
{
    m_loading = false;
    m_kind = content.kind;
    switch (content.kind) {
    case PreviewContent::Kind::image:
        m_image = std::move(content.image);
        // The page is switched before fitting because QStackedLayout sizes only the current page,
        // and fitImage() measures that page.
        m_stack->setCurrentWidget(m_imageView);
        fitImage();
        break;
    case PreviewContent::Kind::text:
        m_textView->setPlainText(content.text);
        m_stack->setCurrentWidget(m_textView);
        break;
    case PreviewContent::Kind::details:
        showDetails(content);
        break;
    }
    // Comes last, so a listener finds isLoading(), kind() and the visible page already up to date.
    // A dropped result emits nothing.
    Q_EMIT loaded();
}

void PreviewWindow::showDetails(const PreviewContent &content)
{
    // A null image turns fitImage() into a no-op, so resizing the window does no image work while
    // details or text are shown.
    m_image = QImage();
    m_textView->clear();
    const QIcon icon = fileIcon(m_path, !content.isFolder);
    m_icon->setPixmap(icon.pixmap(QSize(kIconSide, kIconSide), devicePixelRatioF()));
    m_name->setText(content.name);
    m_facts->setText(facts(content));
    m_stack->setCurrentWidget(m_details);
}

void PreviewWindow::fitImage()
{
    if (m_image.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    // Box and image are compared in device pixels. A 640 by 480 view at ratio 2 gives a box of
    // 1280 by 960: a 1600 by 1200 image shrinks to fill it, while an 800 by 600 one keeps its
    // pixels, as images are not enlarged.
    QSize box = m_imageView->size() * ratio;
    QSize size = m_image.size();
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box, Qt::KeepAspectRatio);
    // Each fit scales from the loaded image, not from the last pixmap, so repeated resizing does
    // not add up blur.
    QPixmap pixmap = QPixmap::fromImage(m_image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    m_imageView->setPixmap(pixmap);
}

void PreviewWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitImage();
}

} // namespace sorvik

#include "moc_PreviewWindow.cpp"
