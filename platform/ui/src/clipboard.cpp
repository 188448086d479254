#include "ui/clipboard.h"
#include "ui/text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <vector>

namespace {

struct CGlobalBlock {
    std::vector<unsigned char> bytes;
    int nLocks = 0;
};

thread_local DWORD t_lastError = 0;

struct ClipboardState {
    std::mutex mutex;
    bool bOpen = false;
    HWND hOwner = nullptr;
    // What the open owner has set since it emptied the clipboard, by format.
    std::map<UINT, std::vector<unsigned char>> set;
    bool bEmptied = false;
    // Blocks handed out by GetClipboardData, freed when the clipboard is emptied or closed.
    std::vector<HGLOBAL> handedOut;
    std::map<CString, UINT> formatIds;  // upper-case name -> id
    std::map<UINT, CString> formatNames;
    UINT nextFormat = 0xC000;
};

ClipboardState& State() {
    static ClipboardState state;
    return state;
}

CGlobalBlock* Block(HGLOBAL h) { return static_cast<CGlobalBlock*>(h); }

void FreeHandedOut(ClipboardState& s) {
    for (HGLOBAL h : s.handedOut) delete Block(h);
    s.handedOut.clear();
}

// The MIME type a format travels under; empty for the text formats and unknown numbers.
QString MimeOf(ClipboardState& s, UINT format) {
    auto it = s.formatNames.find(format);
    if (it == s.formatNames.end()) return QString();
    if (it->second.CompareNoCase("Rich Text Format") == 0) return QStringLiteral("text/rtf");
    CString name = it->second;
    name.MakeLower();
    QString mime = QStringLiteral("application/x-tessaly-");
    for (QChar c : ToQt(name)) mime += (c.isLetterOrNumber() ? c : QChar('-'));
    return mime;
}

bool KnownFormat(ClipboardState& s, UINT format) {
    return format == CF_TEXT || format == CF_UNICODETEXT || s.formatNames.count(format) != 0;
}

QClipboard* Clipboard() { return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr; }

// Hands what was set so far to the system clipboard.
void Publish(ClipboardState& s) {
    QClipboard* clipboard = Clipboard();
    if (clipboard == nullptr) return;
    auto* mime = new QMimeData;
    for (const auto& [format, bytes] : s.set) {
        const char* p = reinterpret_cast<const char*>(bytes.data());
        if (format == CF_TEXT) {
            const std::size_t n = strnlen(p, bytes.size());
            mime->setText(ToQt(p, static_cast<int>(n)));
        } else if (format == CF_UNICODETEXT) {
            std::size_t n = 0;
            while (n + 1 < bytes.size() && (bytes[n] != 0 || bytes[n + 1] != 0)) n += 2;
            mime->setText(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()), static_cast<qsizetype>(n / 2)));
        } else {
            mime->setData(MimeOf(s, format), QByteArray(p, static_cast<qsizetype>(bytes.size())));
        }
    }
    clipboard->setMimeData(mime);
}

HGLOBAL NewBlock(const void* data, std::size_t n) {
    auto* b = new CGlobalBlock;
    b->bytes.resize(n);
    if (n) std::memcpy(b->bytes.data(), data, n);
    return b;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT /*uFlags*/, std::size_t dwBytes) {
    auto* b = new (std::nothrow) CGlobalBlock;
    if (b == nullptr) {
        t_lastError = static_cast<DWORD>(ERROR_OUTOFMEMORY);
        return nullptr;
    }
    try {
        b->bytes.assign(dwBytes, 0);
    } catch (const std::bad_alloc&) {
        delete b;
        t_lastError = static_cast<DWORD>(ERROR_OUTOFMEMORY);
        return nullptr;
    }
    return b;
}

LPVOID GlobalLock(HGLOBAL hMem) {
    if (hMem == nullptr) {
        t_lastError = static_cast<DWORD>(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    CGlobalBlock* b = Block(hMem);
    ++b->nLocks;
    return b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL hMem) {
    if (hMem == nullptr) return FALSE;
    CGlobalBlock* b = Block(hMem);
    if (b->nLocks > 0) --b->nLocks;
    return b->nLocks > 0;
}

std::size_t GlobalSize(HGLOBAL hMem) { return hMem ? Block(hMem)->bytes.size() : 0; }

HGLOBAL GlobalFree(HGLOBAL hMem) {
    delete Block(hMem);
    return nullptr;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

BOOL OpenClipboard(HWND hWndNewOwner) {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.bOpen) {
        t_lastError = static_cast<DWORD>(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    s.bOpen = true;
    s.hOwner = hWndNewOwner;
    s.bEmptied = false;
    s.set.clear();
    return TRUE;
}

BOOL CloseClipboard() {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.bOpen) {
        t_lastError = static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    FreeHandedOut(s);
    s.bOpen = false;
    s.hOwner = nullptr;
    s.set.clear();
    return TRUE;
}

BOOL EmptyClipboard() {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.bOpen) {
        t_lastError = static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    FreeHandedOut(s);
    s.set.clear();
    s.bEmptied = true;
    if (QClipboard* clipboard = Clipboard()) clipboard->clear();
    return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.bOpen || !s.bEmptied) {
        t_lastError = static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (hMem == nullptr || !KnownFormat(s, uFormat)) {
        t_lastError = static_cast<DWORD>(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    CGlobalBlock* b = Block(hMem);
    s.set[uFormat] = std::move(b->bytes);
    delete b;
    Publish(s);
    return hMem;
}

HANDLE GetClipboardData(UINT uFormat) {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.bOpen) {
        t_lastError = static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    QClipboard* clipboard = Clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    HGLOBAL h = nullptr;
    if (mime == nullptr) {
    } else if (uFormat == CF_TEXT && mime->hasText()) {
        const CString text = FromQt(mime->text());
        h = NewBlock(text.GetString(), static_cast<std::size_t>(text.GetLength()) + 1);
    } else if (uFormat == CF_UNICODETEXT && mime->hasText()) {
        const QString text = mime->text();
        h = NewBlock(text.utf16(), (static_cast<std::size_t>(text.size()) + 1) * 2);
    } else if (const QString type = MimeOf(s, uFormat); !type.isEmpty() && mime->hasFormat(type)) {
        const QByteArray data = mime->data(type);
        h = NewBlock(data.constData(), static_cast<std::size_t>(data.size()));
    }
    if (h == nullptr) {
        t_lastError = static_cast<DWORD>(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    s.handedOut.push_back(h);
    return h;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    QClipboard* clipboard = Clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    if (mime == nullptr) return FALSE;
    if (format == CF_TEXT || format == CF_UNICODETEXT) return mime->hasText();
    const QString type = MimeOf(s, format);
    return !type.isEmpty() && mime->hasFormat(type);
}

UINT RegisterClipboardFormat(LPCTSTR lpszFormat) {
    if (lpszFormat == nullptr || *lpszFormat == 0) {
        t_lastError = static_cast<DWORD>(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    CString key = lpszFormat;
    key.MakeUpper();
    auto it = s.formatIds.find(key);
    if (it != s.formatIds.end()) return it->second;
    const UINT id = s.nextFormat++;
    s.formatIds[key] = id;
    s.formatNames[id] = lpszFormat;
    return id;
}

HWND GetOpenClipboardWindow() {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.bOpen ? s.hOwner : nullptr;
}
