#pragma once
// Database errors, carrying the engine's error numbers.
#include "afx.h"
#include "dao/olevariant.h"

// Error numbers raised by the database layer.
enum : long {
    DAOERR_RESERVED = 3000,
    DAOERR_INVALID_ARGUMENT = 3001,
    DAOERR_TOO_MANY_TRANSACTIONS = 3003,
    DAOERR_TABLE_EXISTS = 3010,
    DAOERR_OBJECT_EXISTS = 3012,
    DAOERR_INDEX_WITHOUT_CURRENT = 3019,
    DAOERR_UPDATE_WITHOUT_EDIT = 3020,
    DAOERR_NO_CURRENT_RECORD = 3021,
    DAOERR_DUPLICATE_KEY = 3022,
    DAOERR_FILE_NOT_FOUND = 3024,
    DAOERR_DISK_FULL = 3026,
    DAOERR_READ_ONLY = 3027,
    DAOERR_BAD_PASSWORD = 3031,
    DAOERR_COMMIT_WITHOUT_BEGIN = 3034,
    DAOERR_DISK_IO = 3043,
    DAOERR_INVALID_PATH = 3044,
    DAOERR_FILE_IN_USE = 3045,
    DAOERR_DATABASE_DAMAGED = 3049,
    DAOERR_CANNOT_OPEN = 3051,
    DAOERR_NULL_IN_INDEX = 3058,
    DAOERR_UNKNOWN_FIELD_IN_EXPRESSION = 3070,
    DAOERR_BAD_BOOKMARK = 3159,
    DAOERR_FIELD_TOO_SMALL = 3163,
    DAOERR_FIELD_NOT_UPDATABLE = 3164,
    DAOERR_RECORD_DELETED = 3167,
    DAOERR_DUPLICATE_FIELD = 3191,
    DAOERR_DATABASE_EXISTS = 3204,
    DAOERR_NOT_SUPPORTED = 3251,
    DAOERR_LOCKED = 3260,
    DAOERR_NO_FIELDS = 3264,
    DAOERR_ITEM_NOT_FOUND = 3265,
    DAOERR_NULL_IN_REQUIRED_FIELD = 3314,
    DAOERR_ZERO_LENGTH = 3315,
    DAOERR_UNRECOGNIZED_FORMAT = 3343,
    DAOERR_NUMERIC_OVERFLOW = 3349,
    DAOERR_OBJECT_CLOSED = 3420,
    DAOERR_TYPE_CONVERSION = 3421,
    DAOERR_NOT_AN_INDEX = 3800,
};

// Errors of the layer itself (not of the engine).
enum { NO_AFX_DAO_ERROR = 0, AFX_DAO_ERROR_MIN = 2200, AFX_DAO_ERROR_OBJECT_NOT_OPEN = 2203 };

struct CDaoErrorInfo {
    long m_lErrorCode = 0;
    CString m_strSource;
    CString m_strDescription;
    CString m_strHelpFile;
    long m_lHelpContext = 0;
};

class CDaoException : public CException {
    DECLARE_DYNAMIC(CDaoException)
public:
    CDaoException();
    CDaoException(long lErrorCode, const CString& strDescription);
    CDaoException(const CDaoException& other);
    CDaoException& operator=(const CDaoException& other);
    ~CDaoException() override = default;

    CString GetErrorMessage() const override;
    using CException::GetErrorMessage;
    short GetErrorCount() const { return 1; }
    void GetErrorInfo(int /*nIndex*/) {}
    // The engine error number (m_pErrorInfo->m_lErrorCode).
    long GetErrorCode() const { return m_info.m_lErrorCode; }

    SCODE m_scode = 0;
    int m_nAfxDaoError = NO_AFX_DAO_ERROR;
    CDaoErrorInfo* m_pErrorInfo;  // always set; points into this object

private:
    CDaoErrorInfo m_info;
};

// Throws a CDaoException with the error number and its standard text; "|" in the text is
// replaced by pszItem.
[[noreturn]] void AfxThrowDaoError(long lErrorCode, LPCTSTR pszItem = nullptr);
[[noreturn]] void AfxThrowDaoException(int nAfxDaoError = NO_AFX_DAO_ERROR, SCODE scode = 0);
// The standard text of an error number.
CString AfxDaoErrorText(long lErrorCode);
