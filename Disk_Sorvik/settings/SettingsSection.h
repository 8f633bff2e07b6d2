#pragma once
// One section of the settings page: its title above a card that holds the section's rows, and an
// optional footer under the card.

#include <QWidget>

namespace sorvik {

class SettingsSection : public QWidget
{
    Q_OBJECT
public:
    // title: none for the untitled section at the top.
    SettingsSection(const QString &title, QWidget *content, const QString &footer = {}, QWidget *parent = nullptr);
};

} // namespace sorvik
