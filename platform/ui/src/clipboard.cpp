/*
 * Emulates the Windows global-memory and clipboard calls on top of Qt's clipboard. Handles are
 * addresses of heap blocks, and those still alive are listed in g_blocks. A writer calls
 * OpenClipboard, EmptyClipboard and then SetClipboardData, which copies the block into g_clip and
 * publishes the whole set again as one QMimeData. A reader calls OpenClipboard and
 * GetClipboardData, which converts Qt's data into a new block that lives until CloseClipboard.
 * Private formats need an id from RegisterClipboardFormat first, since the id's name becomes the
 * MIME type.
 */
#include "ui/clipboard.h"
#include "ui/text.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

struct AFX_GLOBAL_BLOCK
{
    std::vector<BYTE> bytes;
    int nLocks = 0;
};

namespace {

// Blocks larger than this are refused (a clipboard block is text or a record, never this big).
constexpr SIZE_T kMaxBlock = SIZE_T(1) << 30;

std::mutex g_blocksMutex;
// Handles given out and not yet freed. A handle is looked up here before it is dereferenced, so a
// null or unknown one is refused by comparing addresses alone.
std::set<HGLOBAL> g_blocks;

// The block of a handle; null for anything that is not a live block.
AFX_GLOBAL_BLOCK* BlockOf(HGLOBAL h)
{
    std::lock_guard lock(g_blocksMutex);
    return h != nullptr && g_blocks.count(h) != 0 ? static_cast<AFX_GLOBAL_BLOCK*>(h) : nullptr;
}

// Registered formats: id -> name, and names without case -> id.
std::mutex g_formatsMutex;
std::map<UINT, CString> g_formatNames;
constexpr UINT kFirstRegistered = 0xC000;

const char kRtfName[] = "Rich Text Format";
const char kRtfMime[] = "text/rtf";

// Qt's naming form for a Windows clipboard format that has no MIME type of its own; reading and
// writing must build the same string.
QString PrivateMime(const CString& name)
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(ToQt(name));
}

CString FormatName(UINT nFormat)
{
    std::lock_guard lock(g_formatsMutex);
    auto it = g_formatNames.find(nFormat);
    return it == g_formatNames.end() ? CString() : it->second;
}

// The state of the open clipboard (the user-interface thread uses it).
struct ClipboardState
{
    bool open = false;
    HWND opener = nullptr;
    bool emptied = false;                   // EmptyClipboard ran since the clipboard was opened
    std::map<UINT, std::vector<BYTE>> set;  // formats put there since EmptyClipboard
    std::vector<HGLOBAL> lent;              // blocks returned by GetClipboardData
};
ClipboardState g_clip;

// Null when the program runs without a QApplication, such as a console tool; callers then skip the
// system clipboard.
QClipboard* Clipboard()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::clipboard() : nullptr;
}

// Text of a CF_TEXT block: up to its first zero byte; CR LF and lone LF both become LF.
QString TextFromBlock(const std::vector<BYTE>& bytes)
{
    const auto end = std::find(bytes.begin(), bytes.end(), BYTE(0));
    CString text(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(end - bytes.begin()));
    QString q = ToQt(text);
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return q;
}

std::vector<BYTE> BlockFromText(const QString& text, bool bWide)
{
    QString q = text;
    // Brings line ends to LF first, so a CR LF already there doesn't turn into CR CR LF in the
    // next step.
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    q.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    std::vector<BYTE> out;
    if (bWide) {
        // One extra unit, left zero by resize, ends the text. "A\n" becomes A, CR, LF and the
        // zero: 4 units, 8 bytes, low byte first.
        out.resize(static_cast<size_t>(q.size() + 1) * 2);
        for (int i = 0; i < q.size(); ++i) {
            const char16_t c = q[i].unicode();
            out[static_cast<size_t>(i) * 2] = static_cast<BYTE>(c & 0xFF);
            out[static_cast<size_t>(i) * 2 + 1] = static_cast<BYTE>(c >> 8);
        }
        return out;
    }
    const CString bytes = FromQt(q);
    out.assign(bytes.GetString(), bytes.GetString() + bytes.GetLength());
    out.push_back(0);
    return out;
}

QString TextFromWideBlock(const std::vector<BYTE>& bytes)
{
    QString q;
    // Testing i + 1 keeps a trailing odd byte out: a block of 5 bytes yields at most 2 characters.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (c == 0)
            break;
        q.append(QChar(c));
    }
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return q;
}

// Puts every format set since EmptyClipboard on the system clipboard.
void Publish()
{
    QClipboard* cb = Clipboard();
    if (cb == nullptr)
        return;
    // setMimeData replaces the clipboard's former content, so formats set earlier have to be added
    // again here. Qt takes ownership of the object.
    auto* mime = new QMimeData;
    for (const auto& [format, bytes] : g_clip.set) {
        if (format == CF_TEXT) {
            mime->setText(TextFromBlock(bytes));
        } else if (format == CF_UNICODETEXT) {
            // A QMimeData holds one text; with both text formats set, the CF_TEXT block supplies
            // it.
            if (g_clip.set.count(CF_TEXT) == 0)
                mime->setText(TextFromWideBlock(bytes));
        } else {
            const CString name = FormatName(format);
            const QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
            if (name.CompareNoCase(kRtfName) == 0) {
                // RTF goes out under both common MIME names, so programs asking for either find
                // it.
                mime->setData(QString::fromLatin1(kRtfMime), data);
                mime->setData(QStringLiteral("application/rtf"), data);
            } else {
                mime->setData(PrivateMime(name), data);
            }
        }
    }
    cb->setMimeData(mime);
}

HGLOBAL NewBlock(std::vector<BYTE> bytes)
{
    auto* h = new AFX_GLOBAL_BLOCK;
    h->bytes = std::move(bytes);
    std::lock_guard lock(g_blocksMutex);
    g_blocks.insert(h);
    return h;
}

void FreeBlocks(std::vector<HGLOBAL>& blocks)
{
    for (HGLOBAL h : blocks)
        GlobalFree(h);
    blocks.clear();
}

}  // namespace

// ---- Memory blocks ----------------------------------------------------------------------------

HGLOBAL GlobalAlloc(UINT, SIZE_T dwBytes)
{
    if (dwBytes > kMaxBlock)
        return nullptr;
    return NewBlock(std::vector<BYTE>(dwBytes, 0));
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT)
{
    AFX_GLOBAL_BLOCK* b = BlockOf(hMem);
    if (b == nullptr || dwBytes > kMaxBlock)
        return nullptr;
    // The handle stays valid, but the bytes can move: a pointer from an earlier GlobalLock must be
    // fetched again. Growth is filled with zeros.
    b->bytes.resize(dwBytes, 0);
    return hMem;
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    AFX_GLOBAL_BLOCK* b = BlockOf(hMem);
    if (b == nullptr || b->bytes.empty())
        return nullptr;
    ++b->nLocks;
    return b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    AFX_GLOBAL_BLOCK* b = BlockOf(hMem);
    if (b == nullptr || b->nLocks == 0)
        return FALSE;
    // Tells whether the block is still locked: after two locks the first unlock gives TRUE and the
    // second FALSE. FALSE also answers an unlock without a lock.
    return --b->nLocks > 0;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    AFX_GLOBAL_BLOCK* b = BlockOf(hMem);
    return b ? b->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    {
        std::lock_guard lock(g_blocksMutex);
        // Taking the handle out under the lock lets just one of two concurrent frees reach the
        // delete. As on Windows, null means success and the handle itself means failure.
        if (hMem == nullptr || g_blocks.erase(hMem) == 0)
            return hMem;
    }
    delete static_cast<AFX_GLOBAL_BLOCK*>(hMem);
    return nullptr;
}

// ---- Formats ----------------------------------------------------------------------------------

UINT RegisterClipboardFormat(LPCTSTR lpszFormat)
{
    if (lpszFormat == nullptr || *lpszFormat == '\0')
        return 0;
    std::lock_guard lock(g_formatsMutex);
    for (const auto& [id, name] : g_formatNames)
        if (name.CompareNoCase(lpszFormat) == 0)
            return id;
    if (g_formatNames.size() >= 0x3FFF)
        return 0;
    // Formats are not removed, so the map's size gives the next free id: 0xC000 for the first
    // name, 0xC001 for the second. The size limit above makes 0xFFFE the last.
    const UINT id = kFirstRegistered + static_cast<UINT>(g_formatNames.size());
    g_formatNames[id] = lpszFormat;
    return id;
}

int GetClipboardFormatName(UINT nFormat, LPTSTR lpszFormatName, int cchMaxCount)
{
    const CString name = FormatName(nFormat);
    if (name.IsEmpty() || lpszFormatName == nullptr || cchMaxCount <= 0)
        return 0;
    // Leaves room for the zero: with a buffer of 5, "Rich Text Format" is cut to "Rich" and 4 is
    // returned.
    const int n = std::min(name.GetLength(), cchMaxCount - 1);
    std::memcpy(lpszFormatName, name.GetString(), static_cast<size_t>(n));
    lpszFormatName[n] = '\0';
    return n;
}

// ---- The clipboard ----------------------------------------------------------------------------

namespace {
thread_local DWORD t_lastError = 0;
}  // namespace

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD dwErrCode)
{
    t_lastError = dwErrCode;
}

HWND GetOpenClipboardWindow()
{
    return g_clip.open ? g_clip.opener : nullptr;
}

BOOL OpenClipboard(HWND hWndNewOwner)
{
    // The same window may open it again while it is open; that keeps the emptied flag and the lent
    // blocks.
    if (g_clip.open && g_clip.opener != hWndNewOwner)
        return FALSE;
    g_clip.open = true;
    g_clip.opener = hWndNewOwner;
    return TRUE;
}

BOOL CWnd::OpenClipboard()
{
    return ::OpenClipboard(m_hWnd);
}

BOOL CloseClipboard()
{
    if (!g_clip.open)
        return FALSE;
    g_clip.open = false;
    g_clip.opener = nullptr;
    // The next opener has to call EmptyClipboard again before SetClipboardData is accepted. The
    // published data stays, as neither g_clip.set nor Qt's clipboard is touched here.
    g_clip.emptied = false;
    FreeBlocks(g_clip.lent);
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!g_clip.open)
        return FALSE;
    g_clip.set.clear();
    g_clip.emptied = true;
    if (QClipboard* cb = Clipboard())
        cb->clear();
    return TRUE;
}

HGLOBAL SetClipboardData(UINT uFormat, HGLOBAL hMem)
{
    AFX_GLOBAL_BLOCK* block = BlockOf(hMem);
    // Set before the checks, so a null result with error 0 points to a missing EmptyClipboard, an
    // unknown handle or a format without a name. In those cases the block still belongs to the
    // caller.
    t_lastError = g_clip.open ? 0 : static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN);
    if (!g_clip.open || !g_clip.emptied || block == nullptr)
        return nullptr;
    if (uFormat != CF_TEXT && uFormat != CF_UNICODETEXT && FormatName(uFormat).IsEmpty())
        return nullptr;
    // The clipboard keeps a copy; the block is freed, as it belongs to the clipboard now.
    g_clip.set[uFormat] = block->bytes;
    GlobalFree(hMem);
    Publish();
    return hMem;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    QClipboard* cb = Clipboard();
    const QMimeData* mime = cb ? cb->mimeData() : nullptr;
    if (mime == nullptr)
        return FALSE;
    if (format == CF_TEXT || format == CF_UNICODETEXT)
        return mime->hasText();
    const CString name = FormatName(format);
    if (name.IsEmpty())
        return FALSE;
    if (name.CompareNoCase(kRtfName) == 0)
        return mime->hasFormat(QString::fromLatin1(kRtfMime)) || mime->hasFormat(QStringLiteral("application/rtf"));
    return mime->hasFormat(PrivateMime(name));
}

HGLOBAL GetClipboardData(UINT uFormat)
{
    if (!g_clip.open || !IsClipboardFormatAvailable(uFormat))
        return nullptr;
    const QMimeData* mime = Clipboard()->mimeData();
    std::vector<BYTE> bytes;
    if (uFormat == CF_TEXT || uFormat == CF_UNICODETEXT) {
        bytes = BlockFromText(mime->text(), uFormat == CF_UNICODETEXT);
    } else {
        const CString name = FormatName(uFormat);
        QByteArray data;
        if (name.CompareNoCase(kRtfName) == 0)
            data = mime->hasFormat(QString::fromLatin1(kRtfMime)) ? mime->data(QString::fromLatin1(kRtfMime))
                                                                   : mime->data(QStringLiteral("application/rtf"));
        else
            data = mime->data(PrivateMime(name));
        bytes.assign(data.constBegin(), data.constEnd());
    }
    HGLOBAL h = NewBlock(std::move(bytes));
    // CloseClipboard frees it, so the caller copies what it needs before closing and doesn't free
    // it.
    g_clip.lent.push_back(h);
    return h;
}
