#pragma once
// Movable memory blocks and the clipboard over QClipboard. CF_TEXT is Windows-1252 text ending
// in a zero byte whose line ends are CR LF (other programs see plain text with LF); "Rich Text
// Format" is RTF ("text/rtf"); any other registered name is a private format whose bytes are
// kept exactly ("application/x-qt-windows-mime;value=\"<name>\"").
#include "ui/wnd.h"

#include <cstddef>

using HGLOBAL = void*;
using SIZE_T = std::size_t;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = GMEM_SHARE;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A block of nBytes (zeroed with GMEM_ZEROINIT; new blocks are always zeroed here); null when
// the size is absurd. Handles are checked: an unknown or freed handle is refused everywhere.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// Resizes the block in place (the handle stays); bytes added are zero.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);
// Null on success, the handle when it is no block.
HGLOBAL GlobalFree(HGLOBAL hMem);

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

// Names of registered formats get ids from 0xC000 upward; a name registered again (in any
// case) gets its first id.
UINT RegisterClipboardFormat(LPCTSTR lpszFormat);
// The registered name of nFormat copied into lpszFormatName (cut to cchMaxCount - 1 bytes);
// its length, 0 for a format that is not registered.
int GetClipboardFormatName(UINT nFormat, LPTSTR lpszFormatName, int cchMaxCount);

// One window at a time has the clipboard open; FALSE while another has it.
BOOL OpenClipboard(HWND hWndNewOwner);
// The window that holds the clipboard open, or nullptr.
HWND GetOpenClipboardWindow();
// The calling thread's last error: ERROR_CLIPBOARD_NOT_OPEN after a call that needed the
// clipboard open, 0 after a call that succeeded.
constexpr LONG ERROR_CLIPBOARD_NOT_OPEN = 1418;
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);
BOOL CloseClipboard();
// Only while open: removes every format and makes the opener the owner.
BOOL EmptyClipboard();
// Only while open after EmptyClipboard: puts the block's bytes on the clipboard in that format.
// The block then belongs to the clipboard (which frees it): do not use or free it again.
// Null on failure (not open, not emptied, unknown format or handle).
HGLOBAL SetClipboardData(UINT uFormat, HGLOBAL hMem);
// Only while open: the data in that format, in a block that the clipboard owns until it is
// closed; null when it holds no such format.
HGLOBAL GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
