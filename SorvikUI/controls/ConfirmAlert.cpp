#include "SorvikUI/controls/ConfirmAlert.h"

#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace sorvik {
namespace {

constexpr char kConfirmName[] = "confirm";

// The confirming button reads as destructive: its text in the theme's red, taken again whenever the
// look it is drawn in changes.
class DestructiveButton : public QPushButton
{
public:
    explicit DestructiveButton(const QString &text)
        : QPushButton(text)
    {
        tint();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            tint();
    }

private:
    void tint()
    {
        QPalette red = palette();
        red.setColor(QPalette::ButtonText, Theme::chipText(ChipTone::bad).resolve(lookOf(red)));
        setPalette(red);
    }
};

// Titles and messages carry file names and engine texts: never let them read as markup.
void showAsPlainText(QMessageBox *box)
{
    box->setTextFormat(Qt::PlainText);
    if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    if (auto *title = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        title->setFont(Typography::font(TextStyle::headline));
}

} // namespace

QMessageBox *ConfirmAlert::make(QWidget *parent, const QString &title, const QString &message, const QString &button)
{
    QWidget *window = parent ? parent->window() : QApplication::activeWindow();
    auto *box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    showAsPlainText(box);
    // Both buttons share one role so every desktop's button order keeps Cancel first.
    QPushButton *cancel = box->addButton(QMessageBox::tr("Cancel"), QMessageBox::ActionRole);
    auto *confirm = new DestructiveButton(button);
    box->addButton(confirm, QMessageBox::ActionRole);
    confirm->setObjectName(QLatin1String(kConfirmName));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    PointerCursor::apply(cancel);
    PointerCursor::apply(confirm);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    return box;
}

QMessageBox *ConfirmAlert::present(QWidget *parent, const QString &title, const QString &message, const QString &button,
                                   std::function<void()> action)
{
    QMessageBox *box = make(parent, title, message, button);
    // The box closes (and deletes) itself after any button.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [action](QAbstractButton *clicked) {
        if (clicked && clicked->objectName() == QLatin1String(kConfirmName) && action)
            action();
    });
    // show(), not open(): open() would make even a box without a window window-modal.
    box->show();
    return box;
}

} // namespace sorvik
