/*
 * Shows the program's dialogs, status text and wait cursor with Qt widgets, translating between
 * Windows-style flags, IDs and structures and their Qt counterparts. A dialog method builds its
 * dialog on the stack, fills it from the request and runs it modally; the caller's data is written
 * only after the user accepts. Message boxes and choice dialogs may be requested from a worker
 * thread, which then waits while the user-interface thread runs them; the other dialogs run on the
 * thread that calls them. Printing also draws on the installed printer source, so the dialog can
 * offer a printer the system does not list.
 */
#include "ui/qtui.h"
#include "ui/filedialog.h"
#include "ui/font.h"
#include "ui/printer.h"
#include "ui/text.h"
#include "ui/wnd.h"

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
#include <QSpacerItem>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>
#include <QGroupBox>
#include <QLabel>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <climits>
#include <map>

namespace {

// The visible window the dialog belongs to (a window already closed is never a parent: it may
// be deleted while the dialog runs).
QWidget* DialogParent()
{
    return AfxDefaultOwnerWidget();
}

// A text taller than about half the screen is shown in a scrolling, selectable box of that
// height in place of the label, so that the message and its buttons fit the screen.
void FitLongText(QMessageBox& box, const QString& text)
{
    // The label is found by the object name Qt gives it inside a message box. If it, the grid or a
    // screen is missing, the box keeps its normal look.
    QScreen* screen = box.parentWidget() ? box.parentWidget()->screen() : QGuiApplication::primaryScreen();
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!screen || !label || !grid)
        return;
    const QRect avail = screen->availableGeometry();
    // On a work area of 1920 by 1040 the text width is 720 (two thirds would be 1280) and the room
    // is 520. A text needing 500 pixels stays in the label, one needing 600 moves to the scrolling
    // view.
    const int width = std::clamp(avail.width() * 2 / 3, 240, 720);
    const int room = std::max(120, avail.height() / 2);
    const QFontMetrics metrics(box.font());
    // The height given is practically unlimited, so the result is the full wrapped height; a
    // quarter of INT_MAX leaves headroom for the rectangle arithmetic.
    const int needed = metrics.boundingRect(QRect(0, 0, width, INT_MAX / 4), Qt::TextWordWrap, text).height();
    if (needed <= room)
        return;
    const int index = grid->indexOf(label);
    int row = 0, column = 0, rows = 1, columns = 1;
    if (index < 0)
        return;
    // The view takes over the label's exact cell and span, which keeps it beside the icon and
    // above the buttons.
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    label->hide();
    auto* view = new QPlainTextEdit(&box);
    view->setObjectName("tess_msgbox_text");
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Set as plain text, so anything that looks like markup appears literally.
    view->setPlainText(text);
    view->setMinimumWidth(width);
    view->setFixedHeight(std::min(room, needed + 2 * view->frameWidth() + 8));
    grid->addWidget(view, row, column, rows, columns);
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
    // The type also carries the button set and the default button, so the icon bits are masked out
    // first.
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
    // Without an application object there is no thread to hand the call to, so the caller carries
    // on directly.
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Runs a dialog on the user-interface thread for a caller on another thread (a worker that
// creates a media file may have to ask for its format) and hands the answer back.
template <typename R, typename F>
R RunOnUiThread(F&& f)
{
    // The lambda writes to this local by reference, which works because the blocking connection
    // holds the caller until the dialog has ended. Callers test OnUiThread first: from the
    // user-interface thread itself this call would deadlock.
    R result{};
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
}

}  // namespace

// Turns a list of description and pattern pairs separated by bars into Qt name filters. "Text
// (*.txt)|*.txt;*.log|All files|*.*||" becomes "Text (*.txt *.log)" and "All files (*)". A last
// part without a partner is ignored.
QStringList AfxQtNameFilters(const CString& strFilter)
{
    QStringList parts = ToQt(strFilter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        const QString spec = parts[i + 1].trimmed();
        // The closing double bar yields an empty pair, which ends the list.
        if (desc.isEmpty() && spec.isEmpty())
            break;
        QStringList patterns = spec.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            // As a Qt wildcard "*.*" would demand a dot in the name, so files without an extension
            // would be hidden.
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        // The description's own "(*.x)" is replaced by the patterns Qt should use.
        if (desc.endsWith(QLatin1Char(')'))) {
            const qsizetype open = desc.lastIndexOf(QLatin1Char('('));
            if (open >= 0)
                desc = desc.left(open).trimmed();
        }
        // Both values are passed in one arg call, so a percent sign followed by a digit in the
        // description is not taken for a placeholder.
        filters << QStringLiteral("%1 (%2)").arg(desc, patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

CQtUserInterface::~CQtUserInterface()
{
    // Qt keeps override cursors on a stack for the whole application; those still open here would
    // outlive this object.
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
    // Maps the created buttons back to the IDs the caller knows. The box owns the buttons, so the
    // map is valid only while the box exists.
    std::map<QAbstractButton*, int> idOf;
    for (int id : ids)
        idOf[box.addButton(QtButton(id))] = id;
    const int def = AfxMessageBoxDefault(nType);
    for (auto& [button, id] : idOf) {
        // The cast holds because QMessageBox creates its standard buttons as QPushButton objects.
        if (id == def)
            box.setDefaultButton(static_cast<QPushButton*>(button));
        // Escape and the close box count as Cancel, or as OK when that is the only button.
        if (id == IDCANCEL || (ids.size() == 1 && id == IDOK))
            box.setEscapeButton(button);
    }
    // A message box has a title and a close box only (no minimise or maximise), and is wide
    // enough to show its whole caption.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // QMessageBox computes its own size from its layout, so the width is forced by an empty row
    // across all columns. A caption 300 pixels wide in bold asks for 460.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont bold = box.font();
        bold.setBold(true);
        // The window manager's title bar: the caption in a bold face, an icon and the buttons.
        const int need = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + 160;
        grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    // Done last before the box runs, when its text, font and layout are in place to be measured.
    FitLongText(box, box.text());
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
    // The check boxes and the preview are added to the dialog's own grid layout, which a native
    // dialog would not show.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setViewMode(QFileDialog::Detail);
    // Multiple selection can be asked for by the field or by the flag; either is enough.
    const bool multi = request.bMultiSelect || (request.dwFlags & OFN_ALLOWMULTISELECT);
    if (request.bOpen) {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        // Without OFN_FILEMUSTEXIST an open dialog also accepts the name of a file that does not
        // exist yet.
        dlg.setFileMode(multi ? QFileDialog::ExistingFiles
                              : (request.dwFlags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                      : QFileDialog::AnyFile);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // Qt's option is the negative of the flag: confirmation is switched off when
        // OFN_OVERWRITEPROMPT is absent.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, (request.dwFlags & OFN_OVERWRITEPROMPT) == 0);
    }
    const QStringList filters = AfxQtNameFilters(request.strFilter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // The index counts from 1, and filter 1 is already current. Zero or a number past the end
        // leaves it so; 3 selects filters[2].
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
        // A full path overrides the initial directory, so this has to follow the setDirectory call
        // above. Only the name part goes into the name field.
        if (info.isAbsolute())
            dlg.setDirectory(info.absolutePath());
        dlg.selectFile(info.fileName());
    }
    // The check boxes of an extra template, in a row of their own below the file type.
    std::vector<QCheckBox*> checks;
    if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
        // The boxes are kept in request order, and the answers are returned in that order. The row
        // count is read again for each box, so each gets a new row.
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
            // Wide enough for 26 characters of the fixed-pitch font plus the vertical scroll bar
            // and the frame.
            list->setMinimumWidth(QFontMetrics(list->font()).horizontalAdvance(QString(26, QLatin1Char('M'))) +
                                  list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth());
            // Takes a new column on the right and spans all rows, including those just added for
            // the check boxes.
            grid->addWidget(list, 0, grid->columnCount(), grid->rowCount(), 1);
            // The list is cleared first, so a folder or a name that matches no file leaves the
            // pane empty instead of showing the previous file. The preview function is copied into
            // the lambda.
            auto fill = [list, preview](const QString& path) {
                list->clear();
                if (!QFileInfo(path).isFile())
                    return;
                for (const CString& line : preview(FromQt(path)))
                    list->addItem(ToQt(line));
            };
            // A click makes the file current; a typed or preselected name shows in the name field.
            QObject::connect(&dlg, &QFileDialog::currentChanged, list, fill);
            // The name field is found by Qt's internal object name; if it is not there, only
            // clicks in the file list fill the pane.
            if (auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                QObject::connect(name, &QLineEdit::textChanged, list, [&dlg, fill](const QString& text) {
                    // With several files selected the field holds quoted names, which do not form
                    // one path. A relative name is resolved against the folder shown; an absolute
                    // one is used as it is.
                    if (!text.isEmpty() && !text.contains(QLatin1Char('"')))
                        fill(dlg.directory().absoluteFilePath(text));
                });
            // Widens the dialog by the pane, so the file list keeps its usual width.
            dlg.resize(dlg.sizeHint().width() + list->minimumWidth(), dlg.sizeHint().height());
        }
    }
    if (dlg.exec() != QDialog::Accepted)
        return FALSE;
    // Earlier contents of the result are replaced only from here on, after the user accepted.
    result.checks.clear();
    for (QCheckBox* box : checks)
        result.checks.push_back(box->isChecked() ? TRUE : FALSE);
    result.paths.clear();
    for (const QString& path : dlg.selectedFiles())
        result.paths.push_back(FromQt(path));
    // Back to counting from 1: the third filter has position 2 and gives 3. If the filter is not
    // in the list, indexOf gives -1, which is raised to 0 and reported as 1.
    result.nFilterIndex = std::max<qsizetype>(0, filters.indexOf(dlg.selectedNameFilter())) + 1;
    return !result.paths.empty();
}

BOOL CQtUserInterface::FolderDialog(const CString& strTitle, CString& strPath)
{
    QFileDialog dlg(DialogParent(), ToQt(strTitle));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    // The path is both input and output: the folder to start in, then the folder chosen.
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
    // Only the three colour channels go back, since a COLORREF made by RGB has no transparency.
    color = RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
    return TRUE;
}

// The colour argument is ignored, so the caller's text colour stays as it was.
BOOL CQtUserInterface::FontDialog(LOGFONT& logFont, COLORREF* /*pColor*/)
{
    QFontDialog dlg(AfxQFontFromLogFont(logFont), DialogParent());
    dlg.setOption(QFontDialog::DontUseNativeDialog, true);
    if (dlg.exec() != QDialog::Accepted)
        return FALSE;
    LOGFONT chosen = AfxLogFontFromQFont(dlg.selectedFont());
    // Keep what the dialog does not choose.
    chosen.lfWidth = 0;
    // For example, text turned by an lfEscapement of 900 stays turned after the user picks another
    // face.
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
    // The group and item are passed by reference across threads; the waiting caller keeps them
    // alive and does not touch them meanwhile.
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

    // Requires a valid group index, as it goes straight into the vector. Callers either limit it
    // first or skip the -1 of an empty selection.
    auto fill = [&](int group) {
        items->clear();
        for (const CString& text : request.groups[static_cast<std::size_t>(group)].items)
            items->addItem(ToQt(text));
    };
    // A starting group out of range falls back to the first: with three groups, 5 and -1 both give
    // 0. The item is checked only after the list has been filled for that group.
    const int first = nGroup >= 0 && nGroup < static_cast<int>(request.groups.size()) ? nGroup : 0;
    groups->setCurrentIndex(first);
    fill(first);
    if (nItem >= 0 && nItem < items->count())
        items->setCurrentIndex(nItem);
    // Connected after the starting choice is made, so the preset item is not lost to a refill.
    // From now on a change of group rebuilds the items and starts at the first one.
    QObject::connect(groups, &QComboBox::currentIndexChanged, &dlg, [&](int group) {
        if (group >= 0)
            fill(group);
    });
    // A group without items has no current item, so accepting it counts as no choice.
    if (dlg.exec() != QDialog::Accepted || groups->currentIndex() < 0 || items->currentIndex() < 0)
        return FALSE;
    nGroup = groups->currentIndex();
    nItem = items->currentIndex();
    return TRUE;
}

void CQtUserInterface::SetStatusText(const CString& strText)
{
    // The text is remembered even when there is no status bar to show it.
    m_status = strText;
    if (m_statusBar)
        m_statusBar->showMessage(ToQt(strText));
}

void CQtUserInterface::BeginWaitCursor()
{
    // The depth counts the cursors pushed by this object; each needs its own EndWaitCursor.
    ++m_waitDepth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CQtUserInterface::EndWaitCursor()
{
    // An unmatched call is ignored, so it cannot remove an override cursor that other code has
    // set.
    if (m_waitDepth <= 0)
        return;
    --m_waitDepth;
    QApplication::restoreOverrideCursor();
}

BOOL CQtUserInterface::PrintDialog(CPrintDialogRequest& request)
{
    // Setup mode leaves out the page range and copies, and their widget pointers stay null.
    const bool setup = (request.dwFlags & PD_PRINTSETUP) != 0;
    QDialog dlg(DialogParent());
    dlg.setObjectName(QStringLiteral("PrintDialog"));
    dlg.setMinimumWidth(420);
    dlg.setWindowTitle(setup ? QStringLiteral("Print Setup") : QStringLiteral("Print"));
    auto* layout = new QVBoxLayout(&dlg);

    // Printer: the system's printers, the application's own printer when the system does not
    // know it, and the PDF printer, which is always there.
    auto* printerBox = new QGroupBox(QStringLiteral("Printer"), &dlg);
    auto* printerGrid = new QGridLayout(printerBox);
    auto* printers = new QComboBox(printerBox);
    printers->setObjectName(QStringLiteral("PrinterName"));
    auto* printerLabel = new QLabel(QStringLiteral("&Name:"), printerBox);
    printerLabel->setBuddy(printers);
    const QStringList systemPrinters = QPrinterInfo::availablePrinterNames();
    // Skips empty names and names already listed. MatchFixedString ignores case, so "Office" and
    // "OFFICE" make one entry in the spelling added first.
    auto addPrinter = [&](const QString& name) {
        if (!name.isEmpty() && printers->findText(name, Qt::MatchFixedString) < 0)
            printers->addItem(name);
    };
    // The order matters: the source's own printer goes in first and so becomes the fallback at
    // index 0. The PDF printer is held back here and below so that it comes last.
    AFX_PRINTER_DEFAULTS source;
    if (AfxGetPrinterSource() && AfxGetPrinterSource()->GetDefaults(source) && !AfxIsPdfPrinter(source.strName))
        addPrinter(ToQt(source.strName));
    if (!request.strPrinter.IsEmpty() && !AfxIsPdfPrinter(request.strPrinter))
        addPrinter(ToQt(request.strPrinter));
    for (const QString& name : systemPrinters)
        addPrinter(name);
    const QString pdfName = QString::fromLatin1(AFX_PDF_PRINTER_NAME);
    addPrinter(pdfName);
    {
        const int at = AfxIsPdfPrinter(request.strPrinter) ? printers->findText(pdfName)
                                                             : printers->findText(ToQt(request.strPrinter),
                                                                                  Qt::MatchFixedString);
        // A requested printer that is empty or not found selects the first entry.
        printers->setCurrentIndex(at >= 0 ? at : 0);
    }
    printerGrid->addWidget(printerLabel, 0, 0);
    printerGrid->addWidget(printers, 0, 1, 1, 2);
    // Print to a file: hidden only when asked and a system printer is there to print on.
    auto* toFile = new QCheckBox(QStringLiteral("Print to fi&le"), printerBox);
    toFile->setObjectName(QStringLiteral("PrintToFile"));
    auto* fileName = new QLineEdit(printerBox);
    fileName->setObjectName(QStringLiteral("PrintFileName"));
    auto* fileLabel = new QLabel(QStringLiteral("&File:"), printerBox);
    fileLabel->setBuddy(fileName);
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), printerBox);
    // Otherwise Enter could open the file browser instead of accepting the dialog.
    browse->setAutoDefault(false);
    if (!request.strOutputFile.IsEmpty()) {
        std::string fs;
        // The path is shown in its file system form; if it cannot be converted, it appears as the
        // caller gave it.
        fileName->setText(AfxPathToFs(request.strOutputFile, fs) ? QString::fromStdString(fs)
                                                                 : ToQt(request.strOutputFile));
    }
    const bool hideToFile = !setup && (request.dwFlags & PD_HIDEPRINTTOFILE) && !systemPrinters.isEmpty();
    toFile->setVisible(!hideToFile);
    toFile->setChecked((request.dwFlags & PD_PRINTTOFILE) != 0);
    printerGrid->addWidget(toFile, 1, 1, 1, 2);
    printerGrid->addWidget(fileLabel, 2, 0);
    printerGrid->addWidget(fileName, 2, 1);
    printerGrid->addWidget(browse, 2, 2);
    auto* orientation = new QComboBox(printerBox);
    orientation->setObjectName(QStringLiteral("Orientation"));
    orientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    // Any value other than landscape is shown as portrait.
    orientation->setCurrentIndex(request.nOrientation == DMORIENT_LANDSCAPE ? 1 : 0);
    auto* orientationLabel = new QLabel(QStringLiteral("O&rientation:"), printerBox);
    orientationLabel->setBuddy(orientation);
    printerGrid->addWidget(orientationLabel, 3, 0);
    printerGrid->addWidget(orientation, 3, 1, 1, 2);
    layout->addWidget(printerBox);
    // Keeps the file controls in step with the printer and the check box. The PDF printer can only
    // write a file, so its box is ticked and locked. Ticking it fires toggled and enters this
    // function again, but the nested call finds the box already ticked and goes no deeper. Leaving
    // the PDF printer unlocks the box but does not clear it.
    auto syncFile = [=]() {
        const bool pdf = printers->currentText() == pdfName;
        if (pdf)
            toFile->setChecked(true);
        toFile->setEnabled(!pdf);
        const bool on = toFile->isChecked();
        fileName->setEnabled(on);
        browse->setEnabled(on);
        fileLabel->setEnabled(on);
    };
    QObject::connect(printers, &QComboBox::currentIndexChanged, &dlg, syncFile);
    QObject::connect(toFile, &QCheckBox::toggled, &dlg, syncFile);
    QObject::connect(browse, &QPushButton::clicked, &dlg, [&dlg, fileName]() {
        const QString f = QFileDialog::getSaveFileName(&dlg, QStringLiteral("Print to File"), fileName->text(),
                                                       QStringLiteral("PDF (*.pdf)"));
        if (!f.isEmpty())
            fileName->setText(f);
    });
    // Sets the first state by hand, as the signals fire only on later changes.
    syncFile();

    // Print range: all, a page list as typed, the selection.
    QRadioButton* all = nullptr;
    QRadioButton* pages = nullptr;
    QRadioButton* selection = nullptr;
    QLineEdit* pageList = nullptr;
    QSpinBox* copies = nullptr;
    QCheckBox* collate = nullptr;
    if (!setup) {
        auto* rangeBox = new QGroupBox(QStringLiteral("Print range"), &dlg);
        auto* rangeGrid = new QGridLayout(rangeBox);
        all = new QRadioButton(QStringLiteral("&All"), rangeBox);
        all->setObjectName(QStringLiteral("RangeAll"));
        pages = new QRadioButton(QStringLiteral("Pa&ges"), rangeBox);
        pages->setObjectName(QStringLiteral("RangePages"));
        selection = new QRadioButton(QStringLiteral("&Selection"), rangeBox);
        selection->setObjectName(QStringLiteral("RangeSelection"));
        pageList = new QLineEdit(rangeBox);
        pageList->setObjectName(QStringLiteral("PageRange"));
        pageList->setText(ToQt(request.strPageRanges));
        auto* help = new QLabel(
            QStringLiteral("Enter page numbers and/or page ranges seperated by commas. For example, 1,3,5-12"),
            rangeBox);
        help->setWordWrap(true);
        rangeGrid->addWidget(all, 0, 0, 1, 2);
        rangeGrid->addWidget(pages, 1, 0);
        rangeGrid->addWidget(pageList, 1, 1);
        rangeGrid->addWidget(help, 2, 0, 1, 2);
        if (!request.strPageNote.IsEmpty()) {
            auto* note = new QLabel(ToQt(request.strPageNote), rangeBox);
            note->setObjectName(QStringLiteral("PageNote"));
            note->setWordWrap(true);
            rangeGrid->addWidget(note, 3, 0, 1, 2);
            // The note follows the list as it is typed, and the whole document with "All".
            if (request.pageNoteFor) {
                // The range given on opening is kept apart from the field, because "All" asks for
                // the note of that range whatever has been typed since. An empty answer leaves the
                // previous note standing.
                const CString given = request.strPageRanges;
                const auto update = [note, pageList, all, given, noteFor = request.pageNoteFor]() {
                    const CString text = noteFor(all->isChecked() ? given : FromQt(pageList->text()));
                    if (!text.IsEmpty())
                        note->setText(ToQt(text));
                };
                QObject::connect(pageList, &QLineEdit::textChanged, note, update);
                QObject::connect(all, &QRadioButton::toggled, note, update);
            }
        }
        rangeGrid->addWidget(selection, 4, 0, 1, 2);
        // A page range wins over a selection if both are requested. A request for a choice that is
        // disabled falls through to the next, and in the end to "All".
        const bool noPages = (request.dwFlags & PD_NOPAGENUMS) != 0;
        pages->setEnabled(!noPages);
        pageList->setEnabled(!noPages);
        selection->setEnabled(!(request.dwFlags & PD_NOSELECTION));
        if ((request.dwFlags & PD_PAGENUMS) && !noPages)
            pages->setChecked(true);
        else if ((request.dwFlags & PD_SELECTION) && selection->isEnabled())
            selection->setChecked(true);
        else
            all->setChecked(true);
        // Typing a list chooses it.
        QObject::connect(pageList, &QLineEdit::textEdited, &dlg, [pages]() { pages->setChecked(true); });
        layout->addWidget(rangeBox);

        auto* copiesBox = new QGroupBox(QStringLiteral("Copies"), &dlg);
        auto* copiesGrid = new QGridLayout(copiesBox);
        copies = new QSpinBox(copiesBox);
        copies->setObjectName(QStringLiteral("Copies"));
        copies->setRange(1, 9999);
        // A count of 0 shows as 1, the smallest value the box allows.
        copies->setValue(std::clamp<int>(request.nCopies, 1, 9999));
        auto* copiesLabel = new QLabel(QStringLiteral("Number of &copies:"), copiesBox);
        copiesLabel->setBuddy(copies);
        collate = new QCheckBox(QStringLiteral("C&ollate"), copiesBox);
        collate->setObjectName(QStringLiteral("Collate"));
        collate->setChecked((request.dwFlags & PD_COLLATE) != 0);
        copiesGrid->addWidget(copiesLabel, 0, 0);
        copiesGrid->addWidget(copies, 0, 1);
        copiesGrid->addWidget(collate, 1, 0, 1, 2);
        layout->addWidget(copiesBox);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&]() {
        // The page list is checked before the dialog closes. The check may rewrite the list, and
        // its version goes back into the field in either case, so the result read later is the
        // rewritten one. On failure the dialog stays open with the text selected for retyping.
        if (pages && pages->isChecked() && request.checkPageRanges) {
            CString list = FromQt(pageList->text());
            const BOOL ok = request.checkPageRanges(list);
            pageList->setText(ToQt(list));
            if (!ok) {
                pageList->setFocus();
                pageList->selectAll();
                return;
            }
        }
        dlg.accept();
    });
    // Focus starts where the user is likely to type: in the page list if pages are chosen,
    // otherwise at the printer.
    if (pages && pages->isChecked()) {
        pageList->setFocus();
        pageList->selectAll();
    } else {
        printers->setFocus();
    }
    if (dlg.exec() != QDialog::Accepted)
        return FALSE;

    // The old answers are cleared before the new ones are set. "All" sets no flag of its own: it
    // is reported by the absence of the other two. In setup mode only PD_PRINTTOFILE can come
    // back.
    request.dwFlags &= ~(PD_RANGEMASK | PD_COLLATE | PD_PRINTTOFILE);
    if (!setup) {
        if (pages->isChecked()) {
            request.dwFlags |= PD_PAGENUMS;
            request.strPageRanges = FromQt(pageList->text().trimmed());
            // The first and last page named, for callers that read only those.
            int first = 0, last = 0;
            for (const QString& piece : pageList->text().split(QLatin1Char(','), Qt::SkipEmptyParts))
                for (const QString& n : piece.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
                    // Text that is not a number converts to 0 and is passed over; the upper limit
                    // makes the value fit a WORD.
                    const int v = std::clamp(n.trimmed().toInt(), 0, 0xFFFF);
                    if (v > 0) {
                        first = first ? std::min(first, v) : v;
                        last = std::max(last, v);
                    }
                }
            // A list without any usable number is reported as page 1 to page 1.
            request.nFromPage = static_cast<WORD>(std::max(1, first));
            request.nToPage = static_cast<WORD>(std::max(1, last));
        } else if (selection->isChecked()) {
            request.dwFlags |= PD_SELECTION;
        }
        if (collate->isChecked())
            request.dwFlags |= PD_COLLATE;
        request.nCopies = static_cast<WORD>(copies->value());
    }
    request.nOrientation = orientation->currentIndex() == 1 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    const QString chosen = printers->currentText();
    // When printing to a file is off, strOutputFile keeps its old value, so callers must look at
    // PD_PRINTTOFILE before using it.
    if (toFile->isChecked()) {
        request.dwFlags |= PD_PRINTTOFILE;
        request.strOutputFile = AfxPathFromFs(fileName->text().trimmed().toStdString());
    }
    // The PDF printer is returned by its constant, which AfxIsPdfPrinter compares exactly.
    request.strPrinter = chosen == pdfName ? CString(AFX_PDF_PRINTER_NAME) : FromQt(chosen);
    return TRUE;
}
