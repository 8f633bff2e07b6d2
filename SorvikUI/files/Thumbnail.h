#pragma once
// A square preview of a file for file rows: the file's icon at once, replaced by its thumbnail when
// one is found off the main thread. A new path starts over; a late answer for an old path is dropped.

#include <QImage>
#include <QWidget>

#include <optional>

namespace sorvik {

class Thumbnail : public QWidget
{
    Q_OBJECT
public:
    Thumbnail(std::optional<QString> path, int side, QWidget *parent = nullptr);

    void setPath(std::optional<QString> path);
    std::optional<QString> path() const { return m_path; }
    bool hasImage() const { return !m_image.isNull(); }

Q_SIGNALS:
    // A thumbnail arrived for the current path (none arrives when there is no preview).
    void imageReady();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void request();

    std::optional<QString> m_path;
    int m_side;
    QImage m_image;
    quint64 m_generation = 0;
};

} // namespace sorvik
