/*
 * Turns error causes into readable messages and supplies the functions that throw the exception
 * types. Derived classes override the GetErrorMessage that returns a string; the buffer version,
 * ReportError and what() build on it. For file errors, OsErrorToException maps an errno value to a
 * cause, and the exception keeps both, so the message can give the general cause and the system's
 * own text.
 */
#include "afx/exceptions.h"

#include "afx/path.h"
#include "afx/ui_service.h"

#include <cerrno>
#include <cstring>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
    if (pnHelpContext) *pnHelpContext = 0;
    const CString msg = GetErrorMessage();
    if (!lpszError || nMaxError == 0) return FALSE;
    // One place is kept for the terminator: with nMaxError 5, "Cannot find" is cut to "Cann" and a
    // zero. The cut counts chars, so it can fall inside a multibyte character.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(msg.GetLength()), nMaxError - 1);
    std::memcpy(lpszError, msg.GetString(), n);
    lpszError[n] = '\0';
    // An empty message still leaves a valid empty string in the buffer, but the result is FALSE.
    return msg.IsEmpty() ? FALSE : TRUE;
}

// Empty means there is no specific text; ReportError then falls back to nMessageID, and after that
// to a fixed sentence.
CString CException::GetErrorMessage() const { return CString(); }

int CException::ReportError(UINT nType, UINT nMessageID) const {
    CString msg = GetErrorMessage();
    if (msg.IsEmpty() && nMessageID) msg.LoadString(nMessageID);
    if (msg.IsEmpty()) msg = "An unknown error has occurred.";
    return AfxMessageBox(msg, nType);
}

// The text is stored in m_what so that the returned pointer outlives this call; it holds until
// what() is called again or the exception is destroyed. Building the string can throw, and an
// exception leaving a noexcept function would end the program, hence the catch.
const char* CException::what() const noexcept {
    try {
        m_what = GetErrorMessage();
    } catch (...) {
        return "exception";
    }
    return m_what.GetString();
}

// Each phrase is worded to run straight into the file name: endOfFile with "a.dat" gives
// "Unexpected end of file while reading a.dat." A new phrase must fit the same pattern.
CString CArchiveException::GetErrorMessage() const {
    const char* what = "An unexpected error occurred while processing";
    switch (m_cause) {
    case readOnly: what = "Tried to write to an archive opened for loading:"; break;
    case endOfFile: what = "Unexpected end of file while reading"; break;
    case writeOnly: what = "Tried to read from an archive opened for storing:"; break;
    case badIndex: what = "Invalid file format in"; break;
    case badClass: what = "Unexpected object found while reading"; break;
    case badSchema: what = "Unsupported version of an object in"; break;
    case bufferFull: what = "The archive buffer is full:"; break;
    default: break;
    }
    CString msg;
    msg.Format("%s %s.", what, m_strFileName.IsEmpty() ? "an unnamed file" : m_strFileName.GetString());
    return msg;
}

CString CFileException::GetErrorMessage() const {
    // Tested before the cause, because EILSEQ maps to badPath and would otherwise get the general
    // wording for a bad path.
    if (m_lOsError == EILSEQ) return AfxRefusedPathMessage(m_strFileName);
    const char* what = "An unexpected error occurred while accessing";
    switch (m_cause) {
    case fileNotFound: what = "Cannot find"; break;
    case badPath: what = "The path is not valid:"; break;
    case tooManyOpenFiles: what = "Too many open files; cannot open"; break;
    case accessDenied: what = "Access was denied to"; break;
    case invalidFile: what = "An invalid file handle was used with"; break;
    case removeCurrentDir: what = "Cannot remove the current folder"; break;
    case directoryFull: what = "The folder is full; cannot create"; break;
    case badSeek: what = "A seek failed on"; break;
    case hardIO: what = "A hardware error occurred while accessing"; break;
    case sharingViolation: what = "A sharing violation occurred while accessing"; break;
    case lockViolation: what = "A locking violation occurred while accessing"; break;
    case diskFull: what = "The disk is full while accessing"; break;
    case endOfFile: what = "Tried to access past the end of"; break;
    default: break;
    }
    CString msg;
    msg.Format("%s %s.", what, m_strFileName.IsEmpty() ? "an unnamed file" : m_strFileName.GetString());
    // Zero means no system error is known, so nothing is added. With ENOENT the message is "Cannot
    // find", the name, and then the system's text in brackets.
    if (m_lOsError > 0) msg.AppendFormat(" (%s)", std::strerror(m_lOsError));
    return msg;
}

// Several errno values share one cause, so the mapping cannot be reversed; callers pass the errno
// value along as well to keep the detail. Values not listed become genericException, which has the
// general "unexpected error" wording.
int CFileException::OsErrorToException(LONG lOsError) {
    switch (lOsError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EILSEQ: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return sharingViolation;
    case ESPIPE:
    case EINVAL: return badSeek;
    case EIO: return hardIO;
    case ENOSPC:
    case EDQUOT: return diskFull;
    default: return genericException;
    }
}

// These throw objects by value, so handlers should catch by reference, which keeps the derived
// type and its message, and must not delete what they catch.
void AfxThrowInvalidArgException() { throw CInvalidArgException(); }
void AfxThrowMemoryException() { throw CMemoryException(); }
void AfxThrowNotSupportedException() { throw CNotSupportedException(); }
void AfxThrowUserException() { throw CUserException(); }
void AfxThrowResourceException() { throw CResourceException(); }
void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName) { throw CArchiveException(cause, lpszArchiveName); }
void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName) {
    throw CFileException(cause, lOsError, lpszFileName);
}
