/*
 * Declares the exception family that framework code throws, rooted in a class that is also a
 * std::exception, so a general handler for standard exceptions catches these as well. The simple
 * types fix their message when constructed, while the archive and file types carry a cause code
 * and a file name and supply their own text. Both kinds do so by overriding the GetErrorMessage()
 * that returns a string. The AfxThrow functions at the end are the throwing shortcuts and do not
 * return to their caller.
 */
#pragma once
// Framework exceptions. They are thrown by value and caught by reference.
#include "afx/cobject.h"
#include "afx/cstring.h"

#include <exception>

class CException : public CObject, public std::exception {
    DECLARE_DYNAMIC(CException)
public:
    CException() = default;
    ~CException() override = default;
    // Fills lpszError with the message (truncated to nMaxError-1); FALSE when there is none.
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;
    virtual CString GetErrorMessage() const;
    // Shows the message through the user-interface service; returns the pressed button.
    virtual int ReportError(UINT nType = 0x00000030L /*MB_ICONEXCLAMATION*/, UINT nMessageID = 0) const;
    // Does nothing, because the language runtime owns and destroys the thrown object; freeing it
    // here would destroy it twice.
    void Delete() {}  // exceptions live by value; kept for callers shaped on the pointer idiom
    const char* what() const noexcept override;

private:
    // Mutable so that a const member can fill it: what() returns a bare pointer, and text built on
    // demand needs an owner that outlives the call.
    mutable CString m_what;
};

class CSimpleException : public CException {
    DECLARE_DYNAMIC(CSimpleException)
public:
    explicit CSimpleException(const char* message = "") : m_strMessage(message) {}
    // Declaring this override hides the inherited buffer form, so the using-declaration below is
    // needed to call GetErrorMessage(buffer, size) on this type.
    CString GetErrorMessage() const override { return m_strMessage; }
    using CException::GetErrorMessage;

protected:
    CString m_strMessage;
};

class CInvalidArgException : public CSimpleException {
    DECLARE_DYNAMIC(CInvalidArgException)
public:
    CInvalidArgException() : CSimpleException("An invalid argument was encountered.") {}
};

class CMemoryException : public CSimpleException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    CMemoryException() : CSimpleException("Out of memory.") {}
};

class CNotSupportedException : public CSimpleException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    CNotSupportedException() : CSimpleException("An unsupported operation was attempted.") {}
};

class CResourceException : public CSimpleException {
    DECLARE_DYNAMIC(CResourceException)
public:
    CResourceException() : CSimpleException("A required resource was unavailable.") {}
};

// Thrown to abandon an operation after the user has been told.
class CUserException : public CSimpleException {
    DECLARE_DYNAMIC(CUserException)
public:
    // The message is empty, so a handler that shows the text has nothing further to say.
    CUserException() : CSimpleException("") {}
};

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    // Causes count up from 0 and belong to this class alone: endOfFile is 3 here but 14 in
    // CFileException, where 3 means badPath. Inserting a value shifts those after it.
    enum {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema,
        bufferFull
    };
    // A null name is stored as an empty string.
    explicit CArchiveException(int cause = none, LPCTSTR lpszArchiveName = nullptr)
        : m_cause(cause), m_strFileName(lpszArchiveName ? lpszArchiveName : "") {}
    CString GetErrorMessage() const override;
    using CException::GetErrorMessage;

    int m_cause;
    CString m_strFileName;
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };
    // An lOsError of -1, the default, stands for no system error code supplied.
    explicit CFileException(int cause = none, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr)
        : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName ? lpszFileName : "") {}
    CString GetErrorMessage() const override;
    using CException::GetErrorMessage;
    // Maps an errno value to a cause.
    static int OsErrorToException(LONG lOsError);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

// With noreturn the compiler treats code after the call as unreachable, so a value-returning
// function may end in one of these without a return statement.
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName = nullptr);
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr);
