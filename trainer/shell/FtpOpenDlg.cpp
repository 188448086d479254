/*
 * Lets the student pick a lesson from the server's tree, fetch one that is not here yet, and open
 * it in the trainer. The browser dialog copies the manager's entry tree into a folder tree and a
 * lesson list. From then on it is driven by the progress messages the manager posts to its one
 * owner window, so whichever dialog is in front has to claim that ownership and the next window
 * has to take it back. Fetching a lesson runs a second modal dialog, which pauses download-all,
 * gets the audio and then the lesson, and hands control back to the browser. The choice leaves the
 * browser as a path or a browse flag, which the File Open function at the end acts on once the
 * dialog has closed.
 */
#include "FtpOpenDlg.h"

#include "settings/TessalyData.h"

#include "afx/file.h"
#include "afx/profile.h"
#include "afx/registry.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>

namespace {

// Holds the window position of the browser; the manager reads its "AutoDownload" setting from the
// same section.
const char kSection[] = "DownloadDlg";
const char kReady[] = "Ready";
const char kRetrieving[] = "Retrieving list of lessons...";
const char kCounting[] = "Counting files to download...";
// On a folder tree item: the index of its entry in m_treeEntries, so the item itself holds no
// pointer that could outlive the entry.
constexpr int kEntryRole = Qt::UserRole;
// A code of the browser's own, posted to itself: the notices waiting when it opened.
constexpr int kCodeNotices = 100;
// The image number behind an item's icon. A QIcon cannot be turned back into that number, so it is
// stored beside the icon, and ListImage reads it from here.
constexpr int kImageRole = Qt::UserRole + 1;

const CDialogTemplateRegistration g_open(IDD_FTP_OPEN,
    CDialogTemplate("Open", 400, 234)
        .Style(CDialogTemplate::kDefaultStyle | WS_THICKFRAME)
        .LText("Loading...", IDC_FTP_LOADING, 7, 7, 130, 170, SS_CENTER)
        .LText("", IDC_FTP_COUNT, 193, 7, 200, 8, SS_RIGHT)
        .ListCtrl(IDC_FTP_LIST, 144, 18, 249, 159, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER)
        .PushButton("", IDC_FTP_STOPSTART, 7, 181, 16, 14)
        // Room for three lines: a long path in an error, or where the lesson server is set.
        .LText("", IDC_FTP_STATUS, 27, 181, 366, 24)
        .CheckBox("&Automatically download new lessons", IDC_FTP_AUTODOWNLOAD, 7, 208, 150, 10)
        .PushButton("&Browse...", IDC_FTP_BROWSE, 181, 206, 50, 14)
        .PushButton("&Download", IDC_FTP_DOWNLOAD, 235, 206, 50, 14)
        .DefPushButton("&Open", IDC_FTP_OPEN, 289, 206, 50, 14)
        .PushButton("Cancel", IDCANCEL, 343, 206, 50, 14));

// Both buttons start disabled: codeOneStart enables Cancel, since only then is there a transfer to
// stop, and the arrival of the lesson file enables Open.
const CDialogTemplateRegistration g_download(IDD_FTP_DOWNLOAD_LESSON,
    CDialogTemplate("Download Lesson", 260, 66)
        .LText("", IDC_FTP_STATUS, 7, 7, 246, 8)
        .Control(AfxControlKind::Progress, "", IDC_FTP_PROGRESS, 7, 22, 246, 12, WS_BORDER)
        .DefPushButton("&Open", IDOK, 149, 45, 50, 14, WS_DISABLED)
        .PushButton("&Cancel", IDCANCEL, 203, 45, 50, 14, WS_DISABLED));

// Any number without a case of its own, the ready image included, gets the plain file icon.
QIcon EntryIcon(int nImage) {
    QStyle* style = QApplication::style();
    switch (nImage) {
    case kFtpImageFolder:
        return style->standardIcon(QStyle::SP_DirIcon);
    case kFtpImageDownloading:
        return style->standardIcon(QStyle::SP_ArrowDown);
    case kFtpImageAvailable:
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    default:
        return style->standardIcon(QStyle::SP_FileIcon);
    }
}

// The part of a path after its last separator.
CString FileNameOf(const CString& strPath) {
    // ReverseFind gives -1 for a separator that does not occur, so the larger result is the last
    // separator of either kind. For "Unit 1/a.cvx" the two results are -1 and 6, and Mid(7) gives
    // "a.cvx".
    const int slash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
    return slash < 0 ? strPath : strPath.Mid(slash + 1);
}

CString ExtensionOf(const CString& strPath) {
    // The folders are cut off first, so that a dot in a folder name does not count: "v1.2/readme"
    // has no extension and gives an empty text. The extension comes back without its dot.
    const CString name = FileNameOf(strPath);
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

QTreeWidget* ListWidgetOf(CListCtrl& list) { return qobject_cast<QTreeWidget*>(list.GetWidget()); }

}  // namespace

// Gives an empty text for resultNone and for unknown codes, which ShowResult of both dialogs takes
// as "leave the status line alone". The target and the error are read from the manager at the time
// of the call, not at the time the result was posted.
CString FtpResultText(const CFtpManager& manager, int nResult) {
    CString text;
    switch (nResult) {
    case CFtpManager::resultAborted:
        text = "Operation aborted by user.";
        break;
    case CFtpManager::resultLogin:
        // A server out of reach is not one that refused the login.
        if (manager.ServerUnreachable())
            text.Format("The lesson server %s could not be reached.", manager.GetServerName().GetString());
        else
            text = "Error logging into remote server.";
        break;
    case CFtpManager::resultFolder:
        text.Format("Error creating folder for %s", manager.GetTarget().GetString());
        break;
    case CFtpManager::resultClient:
        text.Format("Error: %s", manager.GetError().GetString());
        break;
    case CFtpManager::resultZeroSize:
        text.Format("Error: Zero file size for %s", manager.GetTarget().GetString());
        break;
    default:
        break;
    }
    return text;
}

// The place to set the server depends on where the profile is kept: with a registry key name it is
// a key in the registry store file, without one it is a section of the profile file.
CString FtpNoServerText() {
    CAppProfile* profile = AfxGetAppProfile();
    CString where;
    if (!profile->GetRegistryKeyName().IsEmpty())
        where.Format("[HKEY_CURRENT_USER\\Software\\%s\\%s\\LessonServer] in %s",
                     profile->GetRegistryKeyName().GetString(), profile->GetProfileName().GetString(),
                     AfxNormalizePath(AfxRegGetStorePath()).GetString());
    else
        where.Format("[LessonServer] in %s", profile->GetProfileName().GetString());
    CString text;
    text.Format("No lesson server is set: its name goes in \"Host\" under %s.", where.GetString());
    return text;
}

CString FtpProgressText(const CFtpManager& manager) {
    const CString name = FileNameOf(manager.GetTarget());
    const long size = manager.m_nFileSize;
    const long received = manager.m_nReceived;
    CString text;
    // The full size alone chooses the unit, so both numbers share it from the first byte to the
    // last. The divisions drop the remainder: 2560 of 10000 bytes shows as "2 of 9 KB".
    if (size >= 1024)
        text.Format("Downloading %s     %ld of %ld KB", name.GetString(), received / 1024, size / 1024);
    else
        text.Format("Downloading %s     %ld of %ld bytes", name.GetString(), received, size);
    return text;
}

CString FtpCountText(int nNewLessons) {
    if (nNewLessons <= 0) return "No new lessons to download";
    if (nNewLessons == 1) return "1 new lesson available to download";
    CString text;
    text.Format("%d new lessons available to download", nNewLessons);
    return text;
}

int FtpEntryImage(CFtpManager::EntryState state) {
    switch (state) {
    case CFtpManager::EntryState::Folder:
        return kFtpImageFolder;
    case CFtpManager::EntryState::Downloading:
        return kFtpImageDownloading;
    case CFtpManager::EntryState::Available:
        return kFtpImageAvailable;
    default:
        return kFtpImageReady;
    }
}

CString FtpEntryStatus(CFtpManager::EntryState state) {
    switch (state) {
    case CFtpManager::EntryState::Folder:
        return "Folder";
    case CFtpManager::EntryState::Downloading:
        return "Downloading";
    case CFtpManager::EntryState::Available:
        return "Available for download";
    default:
        return "Ready";
    }
}

// ---- the browser

BEGIN_MESSAGE_MAP(CFtpOpenDlg, CDialogEx)
    ON_MESSAGE(WM_FTP_PROGRESS, &CFtpOpenDlg::OnProgress)
    ON_BN_CLICKED(IDC_FTP_BROWSE, &CFtpOpenDlg::OnBrowse)
    ON_BN_CLICKED(IDC_FTP_DOWNLOAD, &CFtpOpenDlg::OnDownload)
    ON_BN_CLICKED(IDC_FTP_OPEN, &CFtpOpenDlg::OnOpenLesson)
    ON_BN_CLICKED(IDC_FTP_STOPSTART, &CFtpOpenDlg::OnStopStart)
    ON_BN_CLICKED(IDC_FTP_AUTODOWNLOAD, &CFtpOpenDlg::OnAutoDownload)
END_MESSAGE_MAP()

CFtpOpenDlg::CFtpOpenDlg(CFtpManager* pManager, CWnd* pParent) : CDialogEx(IDD_FTP_OPEN, pParent), m_pManager(pManager) {
    // FillTree selects the folder at this path, so that the browser opens on the lessons used
    // last. Without a stored folder it falls back to the trial folder.
    m_strLastFolder = AfxGetAppProfile()->GetProfileString("History", "Last Folder", "");
    if (m_strLastFolder.IsEmpty()) m_strLastFolder = CTessalyData().GetWrenfieldTrialDir();
    m_bAutoDownloadCheck = m_pManager->m_bAutoDownload ? TRUE : FALSE;
}

void CFtpOpenDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FTP_LIST, m_list);
    DDX_Check(pDX, IDC_FTP_AUTODOWNLOAD, m_bAutoDownloadCheck);
}

BOOL CFtpOpenDlg::OnInitDialog() {
    // The base call must come first: it runs DoDataExchange, which binds m_list to its control,
    // and the code below works on m_list.
    CDialogEx::OnInitDialog();
    QWidget* dialog = GetWidget();
    CRect client;
    GetClientRect(&client);
    // The client size is the base from which OnSize measures every later size; the window size,
    // frame included, is the smallest that RestorePosition accepts.
    m_sizeStart = client.Size();
    CRect window;
    GetWindowRect(&window);
    m_sizeMin = window.Size();

    // The tree takes the place of the "Loading..." panel, which shows while a listing runs.
    CWnd* loading = GetDlgItem(IDC_FTP_LOADING);
    loading->GetWindowRect(&m_rcTree);
    ScreenToClient(&m_rcTree);
    if (auto* label = qobject_cast<QLabel*>(loading->GetWidget())) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, Qt::white);
        label->setPalette(p);
    }
    m_pTree = new QTreeWidget(dialog);
    m_pTree->setHeaderHidden(true);
    m_pTree->setObjectName("FtpFolderTree");
    m_pTree->setIconSize(QSize(24, 16));
    AfxSetControlGeometry(m_pTree, m_rcTree);
    // The tree is also the context object of the connection, so the connection ends with the tree
    // and the captured dialog is not called through it afterwards.
    QObject::connect(m_pTree, &QTreeWidget::itemSelectionChanged, m_pTree, [this] { OnTreeSelChanged(); });

    m_pStatusBar = new QStatusBar(dialog);
    m_pStatusBar->setSizeGripEnabled(true);
    const int barHeight = m_pStatusBar->sizeHint().height();
    m_pStatusBar->setGeometry(0, client.Height() - barHeight, client.Width(), barHeight);
    m_pStatusBar->show();

    // The list: two halves, images, and its notifications.
    if (QTreeWidget* list = ListWidgetOf(m_list)) {
        list->setIconSize(QSize(24, 16));
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->header()->setStretchLastSection(false);
        QObject::connect(list, &QTreeWidget::itemSelectionChanged, list, [this] { OnListItemChanged(); });
        QObject::connect(list, &QTreeWidget::itemActivated, list, [this] { OnListActivate(); });
    }
    CRect rcList;
    m_list.GetClientRect(&rcList);
    // The width of a vertical scroll bar is kept free, so that one appearing does not push the
    // columns out of view. With a width of 400 and a bar of 16, each column gets 192.
    const int half = (rcList.Width() - QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent)) / 2;
    m_list.InsertColumn(0, "Name", LVCFMT_LEFT, half);
    m_list.InsertColumn(1, "Status", LVCFMT_LEFT, half);

    // How each control follows a resize.
    auto anchor = [&](int id, bool moveX, bool moveY, bool growX, bool growY) {
        // Each rectangle is stored in client coordinates as it stands at the start-up size, so
        // this has to run before anything resizes the dialog. Moving shifts both edges of a
        // direction; growing shifts only the right or the bottom one.
        CRect rc;
        GetDlgItem(id)->GetWindowRect(&rc);
        ScreenToClient(&rc);
        m_anchors.push_back({id, rc, moveX, moveY, growX, growY});
    };
    anchor(IDC_FTP_LOADING, false, false, false, true);
    anchor(IDC_FTP_LIST, false, false, true, true);
    anchor(IDC_FTP_STOPSTART, false, true, false, false);
    anchor(IDC_FTP_STATUS, false, true, true, false);
    anchor(IDC_FTP_COUNT, true, false, false, false);
    anchor(IDC_FTP_AUTODOWNLOAD, false, true, false, false);
    // The four buttons keep their distance to the lower right corner.
    for (int id : {IDC_FTP_BROWSE, IDC_FTP_DOWNLOAD, IDC_FTP_OPEN, IDCANCEL}) anchor(id, true, true, false, false);
    // OnSize and OnGetMinMaxInfo do nothing until this is set. It comes before RestorePosition,
    // because moving the window to a stored size must already lay out the controls.
    m_bLaidOut = true;

    RestorePosition();

    GetDlgItem(IDC_FTP_DOWNLOAD)->EnableWindow(FALSE);
    GetDlgItem(IDC_FTP_OPEN)->EnableWindow(FALSE);
    // The progress messages come here before the state is read, so that the end of a listing
    // between the two is not lost to the previous owner.
    m_pManager->SetOwner(GetSafeHwnd(), WM_FTP_PROGRESS);
    // A codeListEnd that is still on its way may fill the tree a second time. That does no harm,
    // as FillTree begins by clearing what it filled before.
    if (m_pManager->m_bListDone) {
        FillTree();
        SetStatus(m_pManager->NoServerSet() ? FtpNoServerText() : CString(kReady));
        SetDlgItemText(IDC_FTP_COUNT, FtpCountText(m_pManager->m_nNewLessons));
        SetBusyIcon(m_pManager->m_bDownloadingAll ? TRUE : FALSE);
    } else {
        ShowLoading(TRUE);
        SetBusyIcon(TRUE);
        SetStatus(kRetrieving);
        SetDlgItemText(IDC_FTP_COUNT, kCounting);
    }
    GetDlgItem(IDC_FTP_STOPSTART)->EnableWindow(TRUE);
    // Comes after the normal status text, so that a failure left from before the dialog opened
    // replaces it; resultNone leaves the text as it is.
    ShowResult(m_pManager->m_nResult);
    // Posted instead of called, so that the message box comes up after this method has returned
    // and not in the middle of setting up the dialog.
    if (m_pManager->m_bListDone) PostMessage(WM_FTP_PROGRESS, kCodeNotices, 0);
    return TRUE;
}

void CFtpOpenDlg::ShowNotices() {
    // Codes that arrive while the message is up wait for the next one.
    if (m_bShowingNotices) return;
    m_bShowingNotices = TRUE;
    // Notices that arrive while the box is up are shown in the next round, as TakeNotices hands
    // each one out once. After four rounds the rest wait for a later code, so a steady flow cannot
    // hold the student here.
    for (int round = 0; round < 4; ++round) {
        const std::vector<CString> notices = m_pManager->TakeNotices();
        if (notices.empty()) break;
        CString text = "Some lessons of the lesson server are not here:";
        for (const CString& n : notices) text += "\n\n" + n;
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    }
    m_bShowingNotices = FALSE;
}

void CFtpOpenDlg::RestorePosition() {
    CRect rc;
    GetWindowRect(&rc);
    CAppProfile* profile = AfxGetAppProfile();
    // An edge without a stored value keeps its present one, so on the first run the result equals
    // rc and the window stays where it is.
    CRect stored(profile->GetProfileInt(kSection, "Left", rc.left), profile->GetProfileInt(kSection, "Top", rc.top),
                 profile->GetProfileInt(kSection, "Right", rc.right),
                 profile->GetProfileInt(kSection, "Bottom", rc.bottom));
    // A stored window that is too small keeps its left and top edges and grows to the right and
    // down: with Left 100, Right 300 and a smallest width of 640, Right becomes 740.
    if (stored.Width() < m_sizeMin.cx) stored.right = stored.left + m_sizeMin.cx;
    if (stored.Height() < m_sizeMin.cy) stored.bottom = stored.top + m_sizeMin.cy;
    if (stored == rc) return;
    // The stored place may lie on a screen that is no longer there, so it is brought back into the
    // present screen area.
    MoveWindow(AfxClampToVirtualScreen(stored));
}

void CFtpOpenDlg::OnSize(UINT nType, int cx, int cy) {
    CDialogEx::OnSize(nType, cx, cy);
    if (!m_bLaidOut || cx <= 0 || cy <= 0) return;
    // The differences are taken from the start-up size and applied to the start-up rectangles, not
    // to the last layout, so repeated resizing adds up no error. Going from 800 x 460 to 900 x 500
    // gives dx 100 and dy 40: the Open button moves by both, and the list grows by both.
    const int dx = cx - m_sizeStart.cx, dy = cy - m_sizeStart.cy;
    for (const Anchor& a : m_anchors) {
        CRect rc = a.rc;
        if (a.moveX) rc.OffsetRect(dx, 0);
        if (a.moveY) rc.OffsetRect(0, dy);
        if (a.growX) rc.right += dx;
        if (a.growY) rc.bottom += dy;
        if (CWnd* w = GetDlgItem(a.nID)) w->MoveWindow(&rc);
    }
    // The tree was made in code and has no control ID, so it is not among the anchors. It grows
    // downwards exactly as the "Loading..." panel does, since the two take turns in one place.
    CRect tree = m_rcTree;
    tree.bottom += dy;
    if (m_pTree) AfxSetControlGeometry(m_pTree, tree);
    if (m_pStatusBar) {
        const int h = m_pStatusBar->sizeHint().height();
        m_pStatusBar->setGeometry(0, cy - h, cx, h);
    }
}

void CFtpOpenDlg::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    CDialogEx::OnGetMinMaxInfo(lpMMI);
    if (!m_bLaidOut) return;
    // The start-up size, with the frame as it is now (it is known only once the window shows).
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // The frame is the present window size less the present client size. With a start-up width of
    // 800, a window of 1016 and a client area of 1000, the limit is 800 + 16 = 816.
    lpMMI->ptMinTrackSize.x = m_sizeStart.cx + window.Width() - client.Width();
    lpMMI->ptMinTrackSize.y = m_sizeStart.cy + window.Height() - client.Height();
}

// The position is read while the window still exists. Clearing the owner keeps the workers from
// posting to a window that is gone; FtpOpenLesson names the next owner after DoModal returns.
void CFtpOpenDlg::OnDestroy() {
    CRect rc;
    GetWindowRect(&rc);
    CAppProfile* profile = AfxGetAppProfile();
    profile->WriteProfileInt(kSection, "Left", rc.left);
    profile->WriteProfileInt(kSection, "Top", rc.top);
    profile->WriteProfileInt(kSection, "Right", rc.right);
    profile->WriteProfileInt(kSection, "Bottom", rc.bottom);
    m_pManager->SetOwner(nullptr, WM_FTP_PROGRESS);
    CDialogEx::OnDestroy();
}

// The panel and the tree share one rectangle, so each call shows one and hides the other.
void CFtpOpenDlg::ShowLoading(BOOL bLoading) {
    GetDlgItem(IDC_FTP_LOADING)->ShowWindow(bLoading ? SW_SHOW : SW_HIDE);
    if (m_pTree) m_pTree->setVisible(!bLoading);
}

// The colour is set on every call, not only for errors; otherwise a normal text that follows an
// error would stay red.
void CFtpOpenDlg::SetStatus(const CString& strText, BOOL bError) {
    m_bErrorShown = bError;
    SetDlgItemText(IDC_FTP_STATUS, strText);
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(IDC_FTP_STATUS)->GetWidget())) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, bError ? QColor(Qt::red) : QApplication::palette().color(QPalette::WindowText));
        label->setPalette(p);
    }
}

// A result without a text changes nothing. Callers therefore set the normal status first and call
// this after it, so that an error wins.
void CFtpOpenDlg::ShowResult(int nResult) {
    const CString text = FtpResultText(*m_pManager, nResult);
    if (!text.IsEmpty()) SetStatus(text, TRUE);
}

void CFtpOpenDlg::SetBusyIcon(BOOL bBusy) {
    // OnStopStart decides by this flag whether a click stops or starts, so the icon and the action
    // agree only as long as both are set here.
    m_bBusyIcon = bBusy;
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_FTP_STOPSTART)->GetWidget())) {
        button->setIcon(QApplication::style()->standardIcon(bBusy ? QStyle::SP_BrowserStop : QStyle::SP_BrowserReload));
        button->setToolTip(bBusy ? "Stop" : "Start");
    }
}

void CFtpOpenDlg::FillTree() {
    // Clearing and filling the tree can change its selection, and this flag makes OnTreeSelChanged
    // ignore that while m_treeEntries does not yet match the items.
    m_bFilling = TRUE;
    m_pTree->clear();
    m_treeEntries.clear();
    QTreeWidgetItem* selected = nullptr;
    // A std::function, because the lambda has to call itself for the folders below.
    std::function<void(const CFtpManager::TEntries&, QTreeWidgetItem*)> add =
        [&](const CFtpManager::TEntries& list, QTreeWidgetItem* parent) {
            for (const auto& e : list) {
                if (!e->IsCwdPossible()) continue;
                auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_pTree);
                item->setText(0, ToQt(e->Name().c_str()));
                item->setIcon(0, EntryIcon(kFtpImageFolder));
                // The index is taken just before the entry is appended, so it is the entry's own
                // place. Folders are numbered depth first: the first is 0, its first subfolder 1,
                // and the first one's next sibling comes after everything below it.
                item->setData(0, kEntryRole, static_cast<int>(m_treeEntries.size()));
                item->setData(0, kImageRole, kFtpImageFolder);
                m_treeEntries.push_back(e);
                const CString local = m_pManager->GetLocalFile(e);
                if (!local.IsEmpty() && local.CompareNoCase(m_strLastFolder) == 0) selected = item;
                add(e->m_children, item);
            }
        };
    add(m_pManager->GetFiles(), nullptr);
    // Must be cleared before setCurrentItem below: that call reaches OnTreeSelChanged, which fills
    // the lesson list only when the flag is off.
    m_bFilling = FALSE;
    ShowLoading(FALSE);
    if (selected) {
        for (QTreeWidgetItem* p = selected->parent(); p; p = p->parent()) p->setExpanded(true);
        m_pTree->setCurrentItem(selected);  // lists its lessons
        m_pTree->scrollToItem(selected);
    }
}

CFtpManager::TEntry CFtpOpenDlg::TreeEntry(QTreeWidgetItem* pItem) const {
    if (!pItem) return nullptr;
    const int i = pItem->data(0, kEntryRole).toInt();
    return i >= 0 && i < static_cast<int>(m_treeEntries.size()) ? m_treeEntries[static_cast<std::size_t>(i)] : nullptr;
}

CFtpManager::TEntry CFtpOpenDlg::ListEntry(int nRow) const {
    // A row of -1, which GetNextItem returns when nothing is selected, gives a null entry; the
    // callers rely on that and do not check the row themselves.
    return nRow >= 0 && nRow < static_cast<int>(m_listEntries.size()) ? m_listEntries[static_cast<std::size_t>(nRow)]
                                                                      : nullptr;
}

// Returns -1 for a row that does not exist.
int CFtpOpenDlg::ListImage(int nRow) const {
    QTreeWidget* list = qobject_cast<QTreeWidget*>(m_list.GetWidget());
    QTreeWidgetItem* item = list ? list->topLevelItem(nRow) : nullptr;
    return item ? item->data(0, kImageRole).toInt() : -1;
}

void CFtpOpenDlg::OnTreeSelChanged() {
    if (m_bFilling || !m_pTree) return;
    // FillList suppresses the list's own selection handler, so nothing else would disable the
    // buttons when the previously chosen lesson leaves the list.
    GetDlgItem(IDC_FTP_DOWNLOAD)->EnableWindow(FALSE);
    GetDlgItem(IDC_FTP_OPEN)->EnableWindow(FALSE);
    const auto items = m_pTree->selectedItems();
    FillList(items.isEmpty() ? nullptr : TreeEntry(items.front()));
}

void CFtpOpenDlg::FillList(const CFtpManager::TEntry& folder) {
    m_bFilling = TRUE;
    m_list.DeleteAllItems();
    m_listEntries.clear();
    m_rowOf.clear();
    if (folder) {
        for (const auto& e : folder->m_children) {
            // Audio and other files are left out; a lesson's audio is found and fetched along with
            // it by StartLessonDownload. A null folder leaves the list empty.
            if (e->IsCwdPossible() || !e->IsCvxFile()) continue;
            const int row = m_list.InsertItem(m_list.GetItemCount(), e->Name().c_str());
            m_listEntries.push_back(e);
            // The key is a plain pointer. It stays valid because m_listEntries holds the entry
            // itself, so the two have to be filled and cleared together.
            m_rowOf[e.get()] = row;
            SetRow(row, e);
        }
    }
    m_bFilling = FALSE;
}

void CFtpOpenDlg::SetRow(int nRow, const CFtpManager::TEntry& entry) {
    // The state is read once, so that the text and the icon agree even when a worker changes the
    // entry between the two.
    const auto state = m_pManager->GetState(entry);
    m_list.SetItemText(nRow, 1, FtpEntryStatus(state));
    QTreeWidget* list = ListWidgetOf(m_list);
    if (QTreeWidgetItem* item = list ? list->topLevelItem(nRow) : nullptr) {
        item->setIcon(0, EntryIcon(FtpEntryImage(state)));
        item->setData(0, kImageRole, FtpEntryImage(state));
    }
}

void CFtpOpenDlg::RefreshRow(const CFtpManager::TEntry& entry) {
    const auto it = m_rowOf.find(entry.get());
    // Entries of folders that are not on display have no row and are passed over; FillList reads
    // their state afresh when their folder is chosen.
    if (it != m_rowOf.end()) SetRow(it->second, entry);
}

void CFtpOpenDlg::RefreshChangedRows() {
    bool all = false;
    // Taking the changes empties the manager's list, so every entry returned has to be handled
    // here; it will not be reported again.
    const auto changed = m_pManager->TakeChanged(all);
    if (all) {
        for (int row = 0; row < static_cast<int>(m_listEntries.size()); ++row)
            SetRow(row, m_listEntries[static_cast<std::size_t>(row)]);
    } else {
        for (const auto& e : changed) RefreshRow(e);
    }
    // The buttons follow the state of the lesson chosen.
    OnListItemChanged();
}

void CFtpOpenDlg::OnListItemChanged() {
    if (m_bFilling) return;
    const auto entry = ListEntry(m_list.GetNextItem(-1, LVNI_SELECTED));
    const bool missing = entry && m_pManager->IsMissing(entry);
    // At most one of the two buttons is enabled: Open for a lesson that is here, Download for one
    // that is missing, neither without a selection.
    GetDlgItem(IDC_FTP_OPEN)->EnableWindow(entry && !missing);
    GetDlgItem(IDC_FTP_DOWNLOAD)->EnableWindow(entry && missing);
}

void CFtpOpenDlg::ActOn(const CFtpManager::TEntry& entry) {
    if (!entry) return;
    // The state is tested again instead of trusting the button that was pressed, so a lesson that
    // download-all fetched in the meantime is opened and not requested a second time.
    if (m_pManager->IsMissing(entry))
        DownloadEntry(entry);
    else
        OpenEntry(entry);
}

void CFtpOpenDlg::OnListActivate() { ActOn(ListEntry(m_list.GetNextItem(-1, LVNI_SELECTED))); }
void CFtpOpenDlg::OnDownload() { ActOn(ListEntry(m_list.GetNextItem(-1, LVNI_SELECTED))); }
void CFtpOpenDlg::OnOpenLesson() { ActOn(ListEntry(m_list.GetNextItem(-1, LVNI_SELECTED))); }
// Enter acts on the chosen lesson as the Open button does. The base method is not called, so
// without a selection the dialog stays open.
void CFtpOpenDlg::OnOK() { OnOpenLesson(); }

void CFtpOpenDlg::OpenEntry(const CFtpManager::TEntry& entry) {
    m_bBrowse = FALSE;
    m_strPath = m_pManager->GetLocalFile(entry);
    // The result is cleared because OnInitDialog shows whatever is left in it, and an old error
    // would turn up the next time the browser opens.
    m_pManager->m_nResult = CFtpManager::resultNone;
    EndDialog(IDOK);
}

void CFtpOpenDlg::OnBrowse() {
    m_bBrowse = TRUE;
    EndDialog(IDOK);
}

void CFtpOpenDlg::OnCancel() {
    // Only the result is cleared. The workers are not stopped here, so a listing or download-all
    // goes on after the browser has closed.
    m_pManager->m_nResult = CFtpManager::resultNone;
    CDialogEx::OnCancel();
}

void CFtpOpenDlg::DownloadEntry(const CFtpManager::TEntry& entry) {
    SetStatus(kReady);
    CFtpDownloadLessonDlg dlg(m_pManager, entry, this);
    const INT_PTR result = dlg.DoModal();
    // While the other dialog was up it owned the progress messages, so the rows, the count and the
    // buttons are brought up to date by hand here.
    RefreshChangedRows();
    RefreshRow(entry);
    SetDlgItemText(IDC_FTP_COUNT, FtpCountText(m_pManager->m_nNewLessons));
    OnListItemChanged();
    m_pManager->SetOwner(GetSafeHwnd(), WM_FTP_PROGRESS);
    // The download dialog switched the automatic download off to get its turn. It resumes only
    // after SetOwner above, so that its start message comes to this window.
    if (dlg.m_bResumeAuto) {
        m_pManager->m_bAutoDownload = true;
        m_pManager->StartDownloadAll();
    }
    if (result == IDOK) OpenEntry(entry);
}

void CFtpOpenDlg::OnStopStart() {
    // Stays disabled until the worker answers, so that a second click cannot act on an outdated
    // icon. The start and end codes of a listing and of download-all enable it again.
    GetDlgItem(IDC_FTP_STOPSTART)->EnableWindow(FALSE);
    if (m_bBusyIcon)
        m_pManager->Abort();
    else
        m_pManager->StartListing();
}

void CFtpOpenDlg::OnAutoDownload() {
    m_bAutoDownloadCheck = IsDlgButtonChecked(IDC_FTP_AUTODOWNLOAD) ? TRUE : FALSE;
    m_pManager->m_bAutoDownload = m_bAutoDownloadCheck != FALSE;
    // Ticking the box starts download-all at once only when the tree is complete and no download
    // runs. While a listing runs, its codeListEnd starts it instead. Clearing the box changes just
    // the flag here.
    if (m_bAutoDownloadCheck && m_pManager->m_bListDone && !m_pManager->m_bDownloadingAll &&
        !m_pManager->m_bDownloadingOne)
        m_pManager->StartDownloadAll();
}

LRESULT CFtpOpenDlg::OnProgress(WPARAM wParam, LPARAM lParam) {
    // This is the result at the time of posting, while the counters and texts taken from the
    // manager below are its present ones and may already be further on.
    const int result = static_cast<int>(lParam);
    CWnd* button = GetDlgItem(IDC_FTP_STOPSTART);
    switch (static_cast<int>(wParam)) {
    case CFtpManager::codeListStart:
        ShowLoading(TRUE);
        // Clearing the views must not run the selection handlers, and the entries are dropped
        // along with their items so that no row refers to the old tree.
        m_bFilling = TRUE;
        m_pTree->clear();
        m_treeEntries.clear();
        m_list.DeleteAllItems();
        m_listEntries.clear();
        m_rowOf.clear();
        m_bFilling = FALSE;
        GetDlgItem(IDC_FTP_DOWNLOAD)->EnableWindow(FALSE);
        GetDlgItem(IDC_FTP_OPEN)->EnableWindow(FALSE);
        SetBusyIcon(TRUE);
        button->EnableWindow(TRUE);
        SetStatus(kRetrieving);
        SetDlgItemText(IDC_FTP_COUNT, kCounting);
        break;
    case CFtpManager::codeListEnd:
        FillTree();
        SetBusyIcon(FALSE);
        button->EnableWindow(TRUE);
        SetStatus(m_pManager->NoServerSet() ? FtpNoServerText() : CString(kReady));
        SetDlgItemText(IDC_FTP_COUNT, FtpCountText(m_pManager->m_nNewLessons));
        ShowResult(result);
        // Started before the notices are shown, because ShowNotices does not return until the
        // student has closed the message box.
        if (m_pManager->m_bAutoDownload) m_pManager->StartDownloadAll();
        ShowNotices();
        break;
    case CFtpManager::codeAllStart:
        SetBusyIcon(TRUE);
        button->EnableWindow(TRUE);
        SetStatus("Starting auto download.");
        break;
    case CFtpManager::codeAllEnd:
        RefreshChangedRows();
        SetDlgItemText(IDC_FTP_COUNT, FtpCountText(m_pManager->m_nNewLessons));
        SetBusyIcon(FALSE);
        button->EnableWindow(TRUE);
        SetStatus(m_pManager->NoServerSet() ? FtpNoServerText() : CString(kReady));
        ShowResult(result);
        ShowNotices();
        break;
    case kCodeNotices:
        ShowNotices();
        break;
    case CFtpManager::codeData:
        SetStatus(FtpProgressText(*m_pManager));
        ShowResult(result);
        break;
    case CFtpManager::codeFileStart:
    case CFtpManager::codeFileEnd:
        RefreshChangedRows();
        SetStatus(FtpProgressText(*m_pManager));
        ShowResult(result);
        break;
    case CFtpManager::codeError:
        ShowResult(result);
        break;
    default:
        break;
    }
    return 0;
}

// ---- the download dialog

BEGIN_MESSAGE_MAP(CFtpDownloadLessonDlg, CDialogEx)
    ON_MESSAGE(WM_FTP_PROGRESS, &CFtpDownloadLessonDlg::OnProgress)
END_MESSAGE_MAP()

CFtpDownloadLessonDlg::CFtpDownloadLessonDlg(CFtpManager* pManager, const CFtpManager::TEntry& lesson, CWnd* pParent)
    : CDialogEx(IDD_FTP_DOWNLOAD_LESSON, pParent), m_lesson(lesson), m_pManager(pManager) {}

BOOL CFtpDownloadLessonDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    // Must come before Abort below: the codeAllEnd that follows the abort is what starts the
    // lesson, so it has to arrive at this window.
    m_pManager->SetOwner(GetSafeHwnd(), WM_FTP_PROGRESS);
    if (m_pManager->m_bDownloadingAll) {
        SetDlgItemText(IDC_FTP_STATUS, "Pausing auto downloading...");
        // The manager runs one transfer at a time, so a running download-all has to end first. The
        // setting is remembered before the next line clears it, and DownloadEntry restores it.
        m_bResumeAuto = m_pManager->m_bAutoDownload ? TRUE : FALSE;
        m_pManager->m_bAutoDownload = false;
        m_pManager->Abort();
    } else {
        StartLessonDownload();
    }
    return TRUE;
}

void CFtpDownloadLessonDlg::StartLessonDownload() {
    m_audio = nullptr;
    const std::string& name = m_lesson->Name();
    // "Unit 3.cvx" gives "Unit 3.wav", which is looked for among the files of the same folder
    // without regard to case, so "UNIT 3.WAV" is found too.
    const std::string audio = name.substr(0, name.rfind('.')) + ".wav";
    if (const auto* list = m_lesson->m_pOwnerList) {
        for (const auto& e : *list)
            if (!e->IsCwdPossible() && CString(e->Name().c_str()).CompareNoCase(audio.c_str()) == 0) m_audio = e;
    }
    // The audio goes first when there is any. The lesson is requested once the audio has arrived,
    // so Open becomes available only after both are done.
    m_pManager->StartDownloadOne(m_audio ? m_audio : m_lesson);
}

void CFtpDownloadLessonDlg::ShowResult(int nResult) {
    const CString text = FtpResultText(*m_pManager, nResult);
    if (!text.IsEmpty()) SetDlgItemText(IDC_FTP_STATUS, text);
}

LRESULT CFtpDownloadLessonDlg::OnProgress(WPARAM wParam, LPARAM lParam) {
    const int result = static_cast<int>(lParam);
    auto* progress = static_cast<CProgressCtrl*>(GetDlgItem(IDC_FTP_PROGRESS));
    switch (static_cast<int>(wParam)) {
    case CFtpManager::codeAllEnd:
        SetDlgItemText(IDC_FTP_STATUS, "Auto download paused.");
        StartLessonDownload();
        break;
    case CFtpManager::codeOneStart:
        GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
        break;
    case CFtpManager::codeOneEnd: {
        // An abort closes the dialog by itself and leaves no result, so the browser does not show
        // the student's own cancelling as an error.
        if (result == CFtpManager::resultAborted) {
            m_pManager->m_nResult = CFtpManager::resultNone;
            EndDialog(IDCANCEL);
            break;
        }
        // After a failure the dialog stays open with the reason. The lesson is not requested when
        // its audio failed, and Open remains disabled.
        if (result != CFtpManager::resultNone) {
            ShowResult(result);
            break;
        }
        const CString target = m_pManager->GetTarget();
        const CString ext = ExtensionOf(target);
        // The extension of the file just finished tells which step is done: after the audio the
        // lesson is requested, and after the lesson the student may open it.
        if (ext.CompareNoCase("wav") == 0) {
            m_pManager->StartDownloadOne(m_lesson);
        } else if (ext.CompareNoCase("cvx") == 0) {
            SetDlgItemText(IDCANCEL, "&Close");
            GetDlgItem(IDOK)->EnableWindow(TRUE);
            GotoDlgCtrl(GetDlgItem(IDOK));
            CString text;
            text.Format("Downloading %s completed successfully!", FileNameOf(target).GetString());
            SetDlgItemText(IDC_FTP_STATUS, text);
        }
        break;
    }
    case CFtpManager::codeData:
        progress->SetPos(static_cast<int>(m_pManager->m_nReceived));
        SetDlgItemText(IDC_FTP_STATUS, FtpProgressText(*m_pManager));
        ShowResult(result);
        break;
    case CFtpManager::codeFileStart:
        // The range is the file's size in bytes, so that codeData can set the number of bytes
        // received directly as the position. It is set anew for each file, as audio and lesson
        // differ in size.
        progress->SetRange32(0, static_cast<int>(m_pManager->m_nFileSize));
        progress->SetPos(0);
        SetDlgItemText(IDC_FTP_STATUS, FtpProgressText(*m_pManager));
        ShowResult(result);
        break;
    case CFtpManager::codeFileEnd:
        SetDlgItemText(IDC_FTP_STATUS, FtpProgressText(*m_pManager));
        ShowResult(result);
        break;
    case CFtpManager::codeError:
        ShowResult(result);
        break;
    default:
        break;
    }
    return 0;
}

void CFtpDownloadLessonDlg::OnCancel() {
    // With no transfer running, for example after a failure, the dialog closes at once.
    if (!m_pManager->m_bDownloadingOne) {
        m_pManager->m_nResult = CFtpManager::resultNone;
        CDialogEx::OnCancel();
        return;
    }
    // A running transfer is only asked to stop; the dialog closes when codeOneEnd brings
    // resultAborted. Cancel is disabled meanwhile, so the request is made once.
    m_pManager->Abort();
    GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    SetDlgItemText(IDC_FTP_STATUS, "Canceling download...");
}

void CFtpDownloadLessonDlg::OnOK() {
    if (!GetDlgItem(IDOK)->IsWindowEnabled()) return;  // Enter before the lesson is here
    m_pManager->m_nResult = CFtpManager::resultNone;
    // IDOK makes DownloadEntry go on to open the lesson, which closes the browser as well.
    EndDialog(IDOK);
}

// ---- File Open

INT_PTR FtpOpenLesson(CFtpManager& manager, CWnd* pMainWnd, ILessonHost& host) {
    CFtpOpenDlg dlg(&manager, pMainWnd);
    const INT_PTR result = dlg.DoModal();
    // IDOK covers two choices, and m_bBrowse tells them apart; m_strPath is set only when a lesson
    // was chosen. Both are carried out after DoModal, when the browser is no longer on the screen.
    if (result == IDOK) {
        if (dlg.m_bBrowse)
            host.BrowseForLesson();
        else
            host.OpenLessonFile(dlg.m_strPath);  // a lesson that does not open says why itself
    }
    // The browser left the manager without an owner when it was destroyed. From here the main
    // window receives the messages of downloads that go on; without a main window nobody does.
    manager.SetOwner(pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr, WM_FTP_PROGRESS);
    return result;
}
