/*
 * Keeps a flag and a dialog in step both ways: sync() opens or closes the dialog to match the
 * flag, and closed() lowers the flag when the dialog finishes.
 */
#include "Disk_Sorvik/shell/SheetPresenter.h"

#include <QDialog>

namespace sorvik {

SheetPresenter::SheetPresenter(QWidget *window, Flag flag, MakeSheet make, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_flag(std::move(flag))
    , m_make(std::move(make))
{ }

void SheetPresenter::sync()
{
    const bool presented = m_flag.isPresented();
    if (!presented) {
        // reject() emits finished, so closed() clears m_sheet and finds the flag already down.
        if (m_sheet)
            m_sheet->reject();
        return;
    }
    // A sheet is already up, so a repeated sync() does not open a second.
    if (m_sheet)
        return;
    m_sheet = m_make ? m_make(m_window) : nullptr;
    if (!m_sheet) {
        m_flag.setPresented(false);
        return;
    }
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setWindowModality(Qt::WindowModal);
    connect(m_sheet, &QDialog::finished, this, &SheetPresenter::closed);
    m_sheet->open();
}

void SheetPresenter::closed()
{
    // Cleared before the flag is lowered, so a sync() set off by setPresented() finds no sheet to
    // reject again.
    m_sheet = nullptr;
    if (m_flag.isPresented())
        m_flag.setPresented(false);
}

} // namespace sorvik

#include "moc_SheetPresenter.cpp"
