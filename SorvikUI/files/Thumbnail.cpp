/*
 * Draws a file's thumbnail in a fixed square, with the file's icon standing in until an image is
 * there. setPath() drops the old image and calls request(), which loads the new one in the
 * background; its arrival triggers a repaint and imageReady().
 */
#include "SorvikUI/files/Thumbnail.h"

#include "SorvikUI/files/Background.h"
#include "SorvikUI/files/FileIcons.h"
#include "SorvikUI/files/ThumbnailLoader.h"

#include <QPainter>
#include <QtMath>

namespace sorvik {

Thumbnail::Thumbnail(std::optional<QString> path, int side, QWidget *parent)
    : QWidget(parent)
    , m_side(side)
{
    setFixedSize(side, side);
    setPath(std::move(path));
}

void Thumbnail::setPath(std::optional<QString> path)
{
    m_path = std::move(path);
    m_image = QImage();
    // Counts up even when the path is cleared, so an answer still on its way for the old path is
    // discarded.
    ++m_generation;
    update();
    request();
}

void Thumbnail::request()
{
    if (!m_path)
        return;
    const QString path = *m_path;
    const int pixels = qCeil(m_side * devicePixelRatioF());
    const quint64 generation = m_generation;
    runInBackground<QImage, Thumbnail>(
        this, [path, pixels] { return ThumbnailLoader::load(path, pixels); },
        [generation](Thumbnail &self, QImage image) {
            // A failed load leaves the icon in place and sends no signal.
            if (generation != self.m_generation || image.isNull())
                return;
            self.m_image = std::move(image);
            self.update();
            Q_EMIT self.imageReady();
        });
}

void Thumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_image.isNull()) {
        fileIcon(m_path.value_or(QString()), true).paint(&painter, rect());
        return;
    }
    // Fits and centres the image: with a side of 40, an 80 by 40 image is drawn 40 by 20, starting
    // 10 from the top.
    const QSizeF size = QSizeF(m_image.size()).scaled(QSizeF(m_side, m_side), Qt::KeepAspectRatio);
    const QRectF target((m_side - size.width()) / 2, (m_side - size.height()) / 2, size.width(), size.height());
    painter.drawImage(target, m_image);
}

} // namespace sorvik

#include "moc_Thumbnail.cpp"
