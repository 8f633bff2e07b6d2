#pragma once
// The one shape of every line of the settings page: a title, an optional explanation under it that
// wraps onto as many lines as it needs, and a control at the trailing edge. For assistive technologies
// the row is named by its title and described by its explanation; its control stays reachable.

#include <QWidget>

class QHBoxLayout;

namespace sorvik {

class TextLabel;

class SettingRow : public QWidget
{
    Q_OBJECT
public:
    SettingRow(const QString &title, const QString &subtitle = {}, QWidget *trailing = nullptr,
               QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    QString subtitle() const;
    // An empty text hides the explanation.
    void setSubtitle(const QString &subtitle);
    QWidget *trailing() const { return m_trailing; }
    // Replaces the trailing control (none: nothing there); the old one is deleted.
    void setTrailing(QWidget *trailing);

private:
    TextLabel *m_title;
    TextLabel *m_subtitle;
    QWidget *m_holder;
    QWidget *m_trailing = nullptr;
};

} // namespace sorvik
