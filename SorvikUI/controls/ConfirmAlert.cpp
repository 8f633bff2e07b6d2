#include "SorvikUI/controls/ConfirmAlert.h"

#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace sorvik {
namespace {

constexpr char kConfirmName[] = "confirm";
constexpr char kAskerName[] = "confirm.asker";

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

// Rides on a shown box and names the control that asked, for as long as that control lives.
class Asker : public QObject
{
public:
    Asker(const QWidget *asker, QMessageBox *box)
        : QObject(box)
        , asker(asker)
    {
        setObjectName(QLatin1String(kAskerName));
    }

    const QPointer<const QWidget> asker;
};

} // namespace

QMessageBox *ConfirmAlert::showing(const QWidget *parent)
{
    QWidget *window = parent ? parent->window() : nullptr;
    if (!window)
        return nullptr;
    // A box that was answered is hidden until it is deleted: it is no question any more.
    for (auto *box : window->findChildren<QMessageBox *>(Qt::FindDirectChildrenOnly)) {
        const auto *tag = static_cast<const Asker *>(
            box->findChild<QObject *>(QLatin1String(kAskerName), Qt::FindDirectChildrenOnly));
        if (tag && tag->asker == parent && box->isVisible())
            return box;
    }
    return nullptr;
}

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
    if (QMessageBox *asked = showing(parent)) {
        asked->raise();
        asked->activateWindow();
        return asked;
    }
    QMessageBox *box = make(parent, title, message, button);
    if (parent)
        new Asker(parent, box);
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
