#pragma once
// The clipboard calls over QClipboard. One window at a time holds the clipboard open; it empties
// it and sets formats, each from a global memory block that the clipboard then owns. CF_TEXT is
// plain text (Windows-1252 bytes up to the first zero), a registered format travels under a
// MIME type of its own ("Rich Text Format" as text/rtf). Failures set the thread's last error.
#include "afx/winerror.h"
#include "ui/wnd.h"

#include <cstddef>

using HGLOBAL = void*;
using HANDLE = void*;

// Global memory blocks (the clipboard's currency). The flags are accepted and do not matter.
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
HGLOBAL GlobalAlloc(UINT uFlags, std::size_t dwBytes);
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
std::size_t GlobalSize(HGLOBAL hMem);
// nullptr on success, the block otherwise.
HGLOBAL GlobalFree(HGLOBAL hMem);

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

constexpr LONG ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr LONG ERROR_CLIPBOARD_NOT_OPEN = 1418;

// The calling thread's last error code, as the calls above leave it.
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// FALSE when another window holds the clipboard open.
BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard takes the block (not to be freed by the caller on success); nullptr on failure
// (not open, an unknown format, no block).
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// A block the clipboard owns, valid until it is emptied or closed; nullptr when the format is not
// there or the clipboard is not open.
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
// The same number for the same name (case-insensitive), from 0xC000 on.
UINT RegisterClipboardFormat(LPCTSTR lpszFormat);
// The window that holds the clipboard open, or nullptr.
HWND GetOpenClipboardWindow();
