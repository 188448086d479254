#include "ui/qtui.h"
#include "ui/filedialog.h"
#include "ui/font.h"
#include "ui/printer.h"
#include "ui/text.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>
#include <QFormLayout>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QThread>

#include <map>

namespace {

// The visible window the dialog belongs to (a window already closed is never a parent: it may
// be deleted while the dialog runs).
QWidget* DialogParent()
{
    if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible())
        return w;
    if (QWidget* w = QApplication::activeWindow(); w && w->isVisible())
        return w;
    return nullptr;
}

QMessageBox::StandardButton QtButton(int id)
{
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon QtIcon(UINT nType)
{
    switch (nType & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

bool OnUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Runs a dialog on the user-interface thread for a caller on another thread (a worker that
// creates a media file may have to ask for its format) and hands the answer back.
template <typename R, typename F>
R RunOnUiThread(F&& f)
{
    R result{};
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
}

}  // namespace

QStringList AfxQtNameFilters(const CString& strFilter)
{
    QStringList parts = ToQt(strFilter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        const QString spec = parts[i + 1].trimmed();
        if (desc.isEmpty() && spec.isEmpty())
            break;
        QStringList patterns = spec.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        // The description's own "(*.x)" is replaced by the patterns Qt should use.
        if (desc.endsWith(QLatin1Char(')'))) {
            const qsizetype open = desc.lastIndexOf(QLatin1Char('('));
            if (open >= 0)
                desc = desc.left(open).trimmed();
        }
        filters << QStringLiteral("%1 (%2)").arg(desc, patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

CQtUserInterface::~CQtUserInterface()
{
    while (m_waitDepth > 0)
        EndWaitCursor();
}

int CQtUserInterface::MessageBox(const CString& strText, const CString& strCaption, UINT nType)
{
    if (!OnUiThread())
        return RunOnUiThread<int>([&] { return MessageBox(strText, strCaption, nType); });
    QMessageBox box(QtIcon(nType), ToQt(strCaption.IsEmpty() ? AfxGetAppTitle() : strCaption),
                    ToQt(strText), QMessageBox::NoButton, DialogParent());
    const std::vector<int> ids = AfxMessageBoxButtons(nType);
    std::map<QAbstractButton*, int> idOf;
    for (int id : ids)
        idOf[box.addButton(QtButton(id))] = id;
    const int def = AfxMessageBoxDefault(nType);
    for (auto& [button, id] : idOf) {
        if (id == def)
            box.setDefaultButton(static_cast<QPushButton*>(button));
        if (id == IDCANCEL || (ids.size() == 1 && id == IDOK))
            box.setEscapeButton(button);
    }
    box.exec();
    auto it = idOf.find(box.clickedButton());
    if (it != idOf.end())
        return it->second;
    // Closed without a button (only possible where an escape button exists).
    return std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end() ? IDCANCEL : def;
}

BOOL CQtUserInterface::FileDialog(const CFileDialogRequest& request, CFileDialogResult& result)
{
    QFileDialog dlg(DialogParent(), ToQt(request.strTitle));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setViewMode(QFileDialog::Detail);
    const bool multi = request.bMultiSelect || (request.dwFlags & OFN_ALLOWMULTISELECT);
    if (request.bOpen) {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(multi ? QFileDialog::ExistingFiles
                              : (request.dwFlags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                      : QFileDialog::AnyFile);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setOption(QFileDialog::DontConfirmOverwrite, (request.dwFlags & OFN_OVERWRITEPROMPT) == 0);
    }
    const QStringList filters = AfxQtNameFilters(request.strFilter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        if (request.nFilterIndex > 1 && request.nFilterIndex <= filters.size())
            dlg.selectNameFilter(filters[request.nFilterIndex - 1]);
    }
    if (!request.strDefExt.IsEmpty())
        dlg.setDefaultSuffix(ToQt(request.strDefExt));
    const QString initialDir = ToQt(AfxNormalizePath(request.strInitialDir));
    if (!initialDir.isEmpty())
        dlg.setDirectory(initialDir);
    if (!request.strFileName.IsEmpty()) {
        const QString name = ToQt(AfxNormalizePath(request.strFileName));
        const QFileInfo info(name);
        if (info.isAbsolute())
            dlg.setDirectory(info.absolutePath());
        dlg.selectFile(info.fileName());
    }
    // The check boxes of an extra template, in a row of their own below the file type.
    std::vector<QCheckBox*> checks;
    if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
        for (const CFileDialogRequest::Check& c : request.checks) {
            auto* box = new QCheckBox(ToQt(c.strText), &dlg);
            box->setChecked(c.bChecked != FALSE);
            grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
            checks.push_back(box);
        }
    }
    // The preview pane: a fixed-pitch list to the right of the file list, filled for the file the
    // user selects.
    if (const auto preview = AfxGetFileDialogPreview()) {
        if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
            auto* list = new QListWidget(&dlg);
            list->setObjectName(QStringLiteral("Preview"));
            list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            list->setMinimumWidth(QFontMetrics(list->font()).horizontalAdvance(QString(26, QLatin1Char('M'))) +
                                  list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth());
            grid->addWidget(list, 0, grid->columnCount(), grid->rowCount(), 1);
            auto fill = [list, preview](const QString& path) {
                list->clear();
                if (!QFileInfo(path).isFile())
                    return;
                for (const CString& line : preview(FromQt(path)))
                    list->addItem(ToQt(line));
            };
            // A click makes the file current; a typed or preselected name shows in the name field.
            QObject::connect(&dlg, &QFileDialog::currentChanged, list, fill);
            if (auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                QObject::connect(name, &QLineEdit::textChanged, list, [&dlg, fill](const QString& text) {
                    if (!text.isEmpty() && !text.contains(QLatin1Char('"')))
                        fill(dlg.directory().absoluteFilePath(text));
                });
            dlg.resize(dlg.sizeHint().width() + list->minimumWidth(), dlg.sizeHint().height());
        }
    }
    if (dlg.exec() != QDialog::Accepted)
        return FALSE;
    result.checks.clear();
    for (QCheckBox* box : checks)
        result.checks.push_back(box->isChecked() ? TRUE : FALSE);
    result.paths.clear();
    for (const QString& path : dlg.selectedFiles())
        result.paths.push_back(FromQt(path));
    result.nFilterIndex = std::max<qsizetype>(0, filters.indexOf(dlg.selectedNameFilter())) + 1;
    return !result.paths.empty();
}

BOOL CQtUserInterface::FolderDialog(const CString& strTitle, CString& strPath)
{
    QFileDialog dlg(DialogParent(), ToQt(strTitle));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    if (!strPath.IsEmpty())
        dlg.setDirectory(ToQt(AfxNormalizePath(strPath)));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return FALSE;
    strPath = FromQt(dlg.selectedFiles().front());
    return TRUE;
}

BOOL CQtUserInterface::ColorDialog(COLORREF& color)
{
    QColorDialog dlg(QColor(GetRValue(color), GetGValue(color), GetBValue(color)), DialogParent());
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    if (dlg.exec() != QDialog::Accepted)
        return FALSE;
    const QColor c = dlg.selectedColor();
    color = RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
    return TRUE;
}

BOOL CQtUserInterface::FontDialog(LOGFONT& logFont, COLORREF* /*pColor*/)
{
    QFontDialog dlg(AfxQFontFromLogFont(logFont), DialogParent());
    dlg.setOption(QFontDialog::DontUseNativeDialog, true);
    if (dlg.exec() != QDialog::Accepted)
        return FALSE;
    LOGFONT chosen = AfxLogFontFromQFont(dlg.selectedFont());
    // Keep what the dialog does not choose.
    chosen.lfWidth = 0;
    chosen.lfEscapement = logFont.lfEscapement;
    chosen.lfOrientation = logFont.lfOrientation;
    chosen.lfCharSet = logFont.lfCharSet;
    chosen.lfOutPrecision = logFont.lfOutPrecision;
    chosen.lfClipPrecision = logFont.lfClipPrecision;
    chosen.lfQuality = logFont.lfQuality;
    logFont = chosen;
    return TRUE;
}

BOOL CQtUserInterface::ChoiceDialog(const CChoiceRequest& request, int& nGroup, int& nItem)
{
    if (!OnUiThread())
        return RunOnUiThread<BOOL>([&] { return ChoiceDialog(request, nGroup, nItem); });
    if (request.groups.empty())
        return FALSE;
    QDialog dlg(DialogParent());
    dlg.setWindowTitle(ToQt(request.strTitle));
    auto* form = new QFormLayout(&dlg);
    auto* groups = new QComboBox(&dlg);
    groups->setObjectName(QStringLiteral("ChoiceGroup"));
    auto* items = new QComboBox(&dlg);
    items->setObjectName(QStringLiteral("ChoiceItem"));
    for (const CChoiceGroup& g : request.groups)
        groups->addItem(ToQt(g.strName));
    form->addRow(ToQt(request.strGroupLabel), groups);
    form->addRow(ToQt(request.strItemLabel), items);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);

    auto fill = [&](int group) {
        items->clear();
        for (const CString& text : request.groups[static_cast<std::size_t>(group)].items)
            items->addItem(ToQt(text));
    };
    const int first = nGroup >= 0 && nGroup < static_cast<int>(request.groups.size()) ? nGroup : 0;
    groups->setCurrentIndex(first);
    fill(first);
    if (nItem >= 0 && nItem < items->count())
        items->setCurrentIndex(nItem);
    QObject::connect(groups, &QComboBox::currentIndexChanged, &dlg, [&](int group) {
        if (group >= 0)
            fill(group);
    });
    if (dlg.exec() != QDialog::Accepted || groups->currentIndex() < 0 || items->currentIndex() < 0)
        return FALSE;
    nGroup = groups->currentIndex();
    nItem = items->currentIndex();
    return TRUE;
}

void CQtUserInterface::SetStatusText(const CString& strText)
{
    m_status = strText;
    if (m_statusBar)
        m_statusBar->showMessage(ToQt(strText));
}

void CQtUserInterface::BeginWaitCursor()
{
    ++m_waitDepth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CQtUserInterface::EndWaitCursor()
{
    if (m_waitDepth <= 0)
        return;
    --m_waitDepth;
    QApplication::restoreOverrideCursor();
}

BOOL CQtUserInterface::PrintDialog(CPrintDialogRequest& request)
{
    QPrinter printer(QPrinter::HighResolution);
    if (AfxIsPdfPrinter(request.strPrinter)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        std::string fsPath;
        if (!request.strOutputFile.IsEmpty() && AfxPathToFs(request.strOutputFile, fsPath))
            printer.setOutputFileName(QString::fromStdString(fsPath));
    } else if (!request.strPrinter.IsEmpty()) {
        printer.setPrinterName(ToQt(request.strPrinter));
    }
    printer.setPageOrientation(request.nOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait);
    printer.setCopyCount(std::max<int>(1, request.nCopies));
    printer.setCollateCopies((request.dwFlags & PD_COLLATE) != 0);
    QPrintDialog dlg(&printer, DialogParent());
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
    const bool setup = (request.dwFlags & PD_PRINTSETUP) != 0;
    // Printing into a PDF file is offered in setup too: on a machine without a printer it is
    // the only printer there is.
    if (setup || !(request.dwFlags & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE)))
        options |= QAbstractPrintDialog::PrintToFile;
    if (!setup) {
        options |= QAbstractPrintDialog::PrintCollateCopies;
        if (!(request.dwFlags & PD_NOPAGENUMS))
            options |= QAbstractPrintDialog::PrintPageRange;
        if (!(request.dwFlags & PD_NOSELECTION))
            options |= QAbstractPrintDialog::PrintSelection;
    }
    dlg.setOptions(options);
    if (!setup && !(request.dwFlags & PD_NOPAGENUMS)) {
        dlg.setMinMax(request.nMinPage, request.nMaxPage);
        printer.setFromTo(std::clamp<int>(request.nFromPage, request.nMinPage, request.nMaxPage),
                          std::clamp<int>(request.nToPage, request.nMinPage, request.nMaxPage));
    }
    if (request.dwFlags & PD_PAGENUMS)
        dlg.setPrintRange(QAbstractPrintDialog::PageRange);
    else if (request.dwFlags & PD_SELECTION)
        dlg.setPrintRange(QAbstractPrintDialog::Selection);
    else
        dlg.setPrintRange(QAbstractPrintDialog::AllPages);
    if (setup) {
        dlg.setWindowTitle(QStringLiteral("Print Setup"));
        // Setup only chooses the printer and its settings: its button says so, not "Print"
        // (named once the dialog is up, after it has named its own buttons).
        const auto nameOk = [&dlg] {
            for (auto* box : dlg.findChildren<QDialogButtonBox*>())
                if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
                    ok->setText(QStringLiteral("OK"));
        };
        nameOk();
        QTimer::singleShot(0, &dlg, nameOk);
    }
    if (dlg.exec() != QDialog::Accepted)
        return FALSE;

    request.dwFlags &= ~(PD_RANGEMASK | PD_COLLATE | PD_PRINTTOFILE);
    switch (dlg.printRange()) {
    case QAbstractPrintDialog::PageRange: {
        request.dwFlags |= PD_PAGENUMS;
        const QPageRanges ranges = printer.pageRanges();
        request.nFromPage = static_cast<WORD>(std::max(1, ranges.firstPage()));
        request.nToPage = static_cast<WORD>(std::max(1, ranges.lastPage()));
        request.strPageRanges = FromQt(ranges.toString());
        break;
    }
    case QAbstractPrintDialog::Selection: request.dwFlags |= PD_SELECTION; break;
    default: break;
    }
    if (printer.collateCopies())
        request.dwFlags |= PD_COLLATE;
    request.nCopies = static_cast<WORD>(std::clamp(printer.copyCount(), 1, 9999));
    request.nOrientation =
        printer.pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        request.dwFlags |= PD_PRINTTOFILE;
        request.strOutputFile = AfxPathFromFs(printer.outputFileName().toStdString());
        if (setup)
            request.strPrinter = AFX_PDF_PRINTER_NAME;
    } else {
        request.strPrinter = FromQt(printer.printerName());
    }
    return TRUE;
}
