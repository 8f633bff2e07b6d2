#pragma once
// The app's own preview of one file, in place of handing it to another program: the image, the text
// of a text file, or the file's icon and details. Content is read off the main thread; a file shown
// later replaces one still loading.

#include "SorvikUI/files/PreviewContent.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QStackedLayout;

namespace sorvik {

class PreviewWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxImageEdge = 1600;

    explicit PreviewWindow(QWidget *parent = nullptr);

    void showFile(const QString &path);
    QString path() const { return m_path; }
    bool isLoading() const { return m_loading; }
    // What is on show once loading ended.
    PreviewContent::Kind kind() const { return m_kind; }

Q_SIGNALS:
    void loaded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makeDetails();
    void present(PreviewContent content);
    void showDetails(const PreviewContent &content);
    void fitImage();

    QString m_path;
    quint64 m_generation = 0;
    bool m_loading = false;
    PreviewContent::Kind m_kind = PreviewContent::Kind::details;
    QImage m_image;

    QStackedLayout *m_stack;
    QLabel *m_imageView;
    QPlainTextEdit *m_textView;
    QWidget *m_details;
    QLabel *m_icon;
    QLabel *m_name;
    QLabel *m_facts;
};

} // namespace sorvik
