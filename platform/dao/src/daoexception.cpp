/*
 * Turns database error codes into CDaoException objects and throws them. AfxThrowDaoError looks up
 * a message template with AfxDaoErrorText, fills in the name of the item concerned and throws the
 * result. AfxThrowDaoException starts from a framework error number instead and maps it to one of
 * two database codes before throwing. Each exception holds its details in its own m_info, and
 * m_pErrorInfo has to point at that same object's member, which the constructors and the
 * assignment see to.
 */
#include "dao/daoexception.h"

IMPLEMENT_DYNAMIC(CDaoException, CException)

CDaoException::CDaoException() : m_pErrorInfo(&m_info) {}

CDaoException::CDaoException(long lErrorCode, const CString& strDescription) : m_pErrorInfo(&m_info) {
    m_info.m_lErrorCode = lErrorCode;
    m_info.m_strDescription = strDescription;
    m_info.m_strSource = "tessdao";
    // The low 16 bits of the error code go under the fixed upper half 0x800A, so code 3021
    // (0x0BCD) gives 0x800A0BCD. Higher bits of the code are lost here but stay in
    // m_info.m_lErrorCode.
    m_scode = static_cast<SCODE>(0x800A0000u | static_cast<unsigned>(lErrorCode & 0xFFFF));
}

// Throwing a local object can copy it, so m_pErrorInfo is set to the copy's own m_info. Copying
// the pointer instead would leave it aimed at an object that is destroyed during unwinding.
CDaoException::CDaoException(const CDaoException& other)
    : CException(other),
      m_scode(other.m_scode),
      m_nAfxDaoError(other.m_nAfxDaoError),
      m_pErrorInfo(&m_info),
      m_info(other.m_info) {}

CDaoException& CDaoException::operator=(const CDaoException& other) {
    if (this != &other) {
        m_scode = other.m_scode;
        m_nAfxDaoError = other.m_nAfxDaoError;
        m_info = other.m_info;
        // The pointer stays on this object's own m_info; taking other's pointer would tie this
        // exception to the lifetime of other.
        m_pErrorInfo = &m_info;
    }
    return *this;
}

CString CDaoException::GetErrorMessage() const { return m_info.m_strDescription; }

// Returns a template in which '|' stands for the item's name. A caller that shows the text without
// passing through AfxThrowDaoError has to fill or avoid the placeholder itself. A code without a
// case gets a general text that carries the number.
CString AfxDaoErrorText(long code) {
    switch (code) {
        case DAOERR_INVALID_ARGUMENT: return "Invalid argument.";
        case DAOERR_TOO_MANY_TRANSACTIONS: return "Could not start a transaction: too many transactions are nested.";
        case DAOERR_TABLE_EXISTS: return "Table '|' already exists.";
        case DAOERR_OBJECT_EXISTS: return "Object '|' already exists.";
        case DAOERR_INDEX_WITHOUT_CURRENT: return "The operation needs a current index.";
        case DAOERR_UPDATE_WITHOUT_EDIT: return "Update or CancelUpdate without AddNew or Edit.";
        case DAOERR_NO_CURRENT_RECORD: return "No current record.";
        case DAOERR_DUPLICATE_KEY:
            return "The change was not made because it would create duplicate values in a unique index.";
        case DAOERR_FILE_NOT_FOUND: return "Could not find file '|'.";
        case DAOERR_DISK_FULL: return "Not enough space on disk.";
        case DAOERR_READ_ONLY: return "Cannot update: the database or object is read-only.";
        case DAOERR_BAD_PASSWORD: return "Not a valid password.";
        case DAOERR_COMMIT_WITHOUT_BEGIN: return "Commit or rollback without a transaction.";
        case DAOERR_DISK_IO: return "Disk or input/output error on '|'.";
        case DAOERR_INVALID_PATH: return "'|' is not a valid path.";
        case DAOERR_FILE_IN_USE: return "Could not use '|': the file is already in use.";
        case DAOERR_CANNOT_OPEN: return "Cannot open the file '|'.";
        case DAOERR_NULL_IN_INDEX: return "Index or primary key cannot contain a Null value.";
        case DAOERR_UNKNOWN_FIELD_IN_EXPRESSION: return "'|' is not a field of this table.";
        case 3125: return "'|' is not a valid name.";
        case DAOERR_BAD_BOOKMARK: return "Not a valid bookmark.";
        case DAOERR_FIELD_TOO_SMALL: return "The field '|' is too small for the data given.";
        case DAOERR_FIELD_NOT_UPDATABLE: return "Field '|' cannot be updated.";
        case DAOERR_RECORD_DELETED: return "Record is deleted.";
        case DAOERR_DUPLICATE_FIELD: return "Field '|' is defined more than once.";
        case DAOERR_DATABASE_EXISTS: return "Database '|' already exists.";
        case DAOERR_NOT_SUPPORTED: return "Operation is not supported for this type of object.";
        case DAOERR_LOCKED: return "Could not update: the data is locked by another user or process.";
        case DAOERR_NO_FIELDS: return "No field defined: cannot append the table.";
        case DAOERR_ITEM_NOT_FOUND: return "Item '|' not found in this collection.";
        case DAOERR_NULL_IN_REQUIRED_FIELD: return "The field '|' cannot contain a Null value.";
        case DAOERR_ZERO_LENGTH: return "Field '|' cannot be a zero-length string.";
        case DAOERR_UNRECOGNIZED_FORMAT: return "Unrecognized database format '|'.";
        case DAOERR_NUMERIC_OVERFLOW: return "Numeric field overflow in '|'.";
        case DAOERR_OBJECT_CLOSED: return "Object is closed or no longer valid.";
        case DAOERR_TYPE_CONVERSION: return "Data type conversion error in '|'.";
        case 3464: return "Data type mismatch in the key.";
        case 3049: return "Cannot use database '|': the file is damaged or is not a database.";
        case DAOERR_NOT_AN_INDEX: return "'|' is not an index in this table.";
        default: break;
    }
    CString s;
    s.Format("Database error %ld.", code);
    return s;
}

void AfxThrowDaoError(long lErrorCode, LPCTSTR pszItem) {
    CString text = AfxDaoErrorText(lErrorCode);
    // With the item Orders, "Table '|' already exists." becomes "Table 'Orders' already exists." A
    // null item counts as empty and leaves a pair of quotes with nothing between them, which the
    // next two steps take out.
    text.Replace("|", pszItem ? pszItem : "");
    // The quotes go together with the space before them, so "Table '' already exists." becomes
    // "Table already exists." This must run before the plain replacement below, which would leave
    // two spaces there. The second one serves templates that begin with the placeholder.
    text.Replace(" ''", "");
    text.Replace("''", "");
    throw CDaoException(lErrorCode, text);
}

void AfxThrowDaoException(int nAfxDaoError, SCODE scode) {
    // Only the "object not open" number has a database code of its own; every other number is
    // reported as DAOERR_RESERVED, and the original stays readable in m_nAfxDaoError.
    CDaoException e(nAfxDaoError == AFX_DAO_ERROR_OBJECT_NOT_OPEN ? DAOERR_OBJECT_CLOSED : DAOERR_RESERVED,
                    AfxDaoErrorText(nAfxDaoError == AFX_DAO_ERROR_OBJECT_NOT_OPEN ? DAOERR_OBJECT_CLOSED
                                                                                  : DAOERR_RESERVED));
    e.m_nAfxDaoError = nAfxDaoError;
    // A zero scode means the caller has none, so the value the constructor derived from the
    // database code is kept.
    if (scode) e.m_scode = scode;
    throw e;
}
