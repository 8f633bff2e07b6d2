#pragma once
// Shows a sheet over the main window while a store's flag is up, and lowers the flag when the sheet is
// closed by any means. When the app has no view for the sheet, the flag is lowered at once, so nothing
// waits for a sheet that cannot appear.

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace sorvik {

class SheetPresenter : public QObject
{
    Q_OBJECT
public:
    struct Flag
    {
        std::function<bool()> isPresented;
        std::function<void(bool)> setPresented;
    };
    // Makes the sheet's content over window; none when the app has no view for it.
    using MakeSheet = std::function<QDialog *(QWidget *window)>;

    // Call sync() whenever the flag changes.
    SheetPresenter(QWidget *window, Flag flag, MakeSheet make, QObject *parent = nullptr);

    // The sheet on show, if any.
    QDialog *sheet() const { return m_sheet; }
    void sync();

private:
    void closed();

    QWidget *m_window;
    Flag m_flag;
    MakeSheet m_make;
    QPointer<QDialog> m_sheet;
};

} // namespace sorvik
