#pragma once
// Workspaces, databases and table definitions over SQLite files.
#include "afx.h"
#include "dao/daoexception.h"
#include "dao/olevariant.h"

#include <functional>
#include <memory>
#include <vector>

// Recordset types.
enum { dbOpenTable = 1, dbOpenDynaset = 2, dbOpenSnapshot = 4, dbOpenForwardOnly = 8 };
// Recordset options (accepted; dbReadOnly makes the recordset read-only).
enum { dbDenyWrite = 1, dbDenyRead = 2, dbReadOnly = 4, dbAppendOnly = 8, dbForwardOnly = 256 };
// Field types.
enum : short {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
};
// Field attributes.
enum : long {
    dbFixedField = 0x1,
    dbVariableField = 0x2,
    dbAutoIncrField = 0x10,
    dbUpdatableField = 0x20,
};
// Edit modes.
enum { dbEditNone = 0, dbEditInProgress = 1, dbEditAdd = 2 };
// Information levels.
enum { AFX_DAO_PRIMARY_INFO = 1, AFX_DAO_SECONDARY_INFO = 2, AFX_DAO_ALL_INFO = 3 };

#define dbLangGeneral ";LANGID=0x0409;CP=1252;COUNTRY=0"

struct CDaoFieldInfo {
    CString m_strName;
    short m_nType = 0;
    long m_lSize = 0;
    long m_lAttributes = 0;
    short m_nOrdinalPosition = 0;
    BOOL m_bRequired = FALSE;
    BOOL m_bAllowZeroLength = FALSE;
    long m_lCollatingOrder = 0;
    CString m_strForeignName;
    CString m_strSourceField;
    CString m_strSourceTable;
    CString m_strValidationRule;
    CString m_strValidationText;
    CString m_strDefaultValue;
};

struct CDaoIndexFieldInfo {
    CString m_strName;
    BOOL m_bDescending = FALSE;
};

// m_pFieldInfos points at m_nFields entries: the caller's array for CreateIndex, the object's
// own storage after GetIndexInfo.
struct CDaoIndexInfo {
    CDaoIndexInfo() = default;
    CDaoIndexInfo(const CDaoIndexInfo& other);
    CDaoIndexInfo& operator=(const CDaoIndexInfo& other);

    CString m_strName;
    CDaoIndexFieldInfo* m_pFieldInfos = nullptr;
    short m_nFields = 0;
    BOOL m_bPrimary = FALSE;
    BOOL m_bUnique = FALSE;
    BOOL m_bClustered = FALSE;
    BOOL m_bIgnoreNulls = FALSE;
    BOOL m_bRequired = FALSE;
    BOOL m_bForeign = FALSE;
    long m_lDistinctCount = 0;

    // Fills m_pFieldInfos from own storage.
    void SetFields(const std::vector<CDaoIndexFieldInfo>& fields);

private:
    std::vector<CDaoIndexFieldInfo> m_ownFields;
};

struct CDaoTableDefInfo {
    CString m_strName;
    BOOL m_bUpdatable = TRUE;
    long m_lAttributes = 0;
    long m_lRecordCount = 0;
};

namespace tessdao {
class Connection;
struct TableDef;
}

class CDaoDatabase;

class CDaoWorkspace : public CObject {
    DECLARE_DYNAMIC(CDaoWorkspace)
public:
    CDaoWorkspace();
    ~CDaoWorkspace() override;
    CDaoWorkspace(const CDaoWorkspace&) = delete;
    CDaoWorkspace& operator=(const CDaoWorkspace&) = delete;

    // Transactions span every database open in this workspace; they nest up to five deep.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    int GetTransactionLevel() const { return m_nTransLevel; }

    CString GetName() const { return m_strName; }
    BOOL IsOpen() const { return TRUE; }

    static CDaoWorkspace* GetDefault();

    // Writes a compacted copy of lpszSrcName to lpszDestName, checks the copy and only then
    // moves it into place. The destination must not exist, unless it names the source itself:
    // then the source is replaced atomically. lpszPassword opens a protected source.
    static void CompactDatabase(LPCTSTR lpszSrcName, LPCTSTR lpszDestName, LPCTSTR lpszLocale = dbLangGeneral,
                                int nOptions = 0);
    static void CompactDatabase(LPCTSTR lpszSrcName, LPCTSTR lpszDestName, LPCTSTR lpszLocale, int nOptions,
                                LPCTSTR lpszPassword);

    // A compaction holds the source with the engine's exclusive lock until its copy has taken
    // its place. A copy that fails its check is made again row by row into a new file, its
    // indexes built afresh (the repair of a damaged index); when a row does not read, 3049 is
    // raised and the file stays as it was.

    // Copies every row that still reads, of every table of a damaged database, into a new
    // database lpszDestName (which must not exist) with the same tables and indexes. Gives, for
    // each table of the database, the rows copied and those that could not be read (-1 when
    // the file cannot tell).
    struct SalvageCount {
        CString m_strTable;
        long m_nKept = 0;
        long m_nLost = 0;
    };
    static std::vector<SalvageCount> SalvageDatabase(LPCTSTR lpszSrcName, LPCTSTR lpszDestName,
                                                     LPCTSTR lpszPassword = nullptr);

    // Test seam: called with the path of a compacted copy before it is checked.
    static void SetCompactCheckHook(std::function<void(const CString& tempPath)> hook);

private:
    friend class CDaoDatabase;
    void Attach(CDaoDatabase* pDB);
    void Detach(CDaoDatabase* pDB);

    CString m_strName;
    int m_nTransLevel = 0;
    std::vector<CDaoDatabase*> m_databases;
};

class CDaoTableDef;

// For its life the reads through a database are held as one read of the file (outside a
// transaction of the caller's), broken every 50 ms between two fetches of rows: a walk over many
// rows takes the file's lock a few times a second, not once for every few rows, and another
// program's write waits at most that long (and one window of rows) before it commits in between.
// Each window of rows is read from one state of the file; after a break the walk goes on from
// its place in the state then committed (GetOtherWrites counts the breaks that found the file
// changed by another connection). A write through the database, or a transaction begun on it,
// ends the run first. The database must stay open while the run lasts.
class CDaoReadRun {
public:
    explicit CDaoReadRun(CDaoDatabase* pDatabase);
    ~CDaoReadRun();
    CDaoReadRun(const CDaoReadRun&) = delete;
    CDaoReadRun& operator=(const CDaoReadRun&) = delete;

    // How many times the walk found the file changed by another connection after a break.
    unsigned long GetOtherWrites() const;

private:
    CDaoDatabase* m_pDatabase;
    tessdao::Connection* m_pConn;
};

class CDaoDatabase : public CObject {
    DECLARE_DYNAMIC(CDaoDatabase)
public:
    explicit CDaoDatabase(CDaoWorkspace* pWorkspace = nullptr);
    ~CDaoDatabase() override;
    CDaoDatabase(const CDaoDatabase&) = delete;
    CDaoDatabase& operator=(const CDaoDatabase&) = delete;

    // Creates a new database file; the file must not exist (3204). The locale may carry
    // ";PWD=password", which protects the new file with that password.
    virtual void Create(LPCTSTR lpszName, LPCTSTR lpszLocale = dbLangGeneral, int dwOptions = 0);
    // Opens an existing file; the connect string carries ";PWD=password" for a protected one.
    virtual void Open(LPCTSTR lpszName, BOOL bExclusive = FALSE, BOOL bReadOnly = FALSE, LPCTSTR lpszConnect = "");
    virtual void Close();
    // Set before Open for a file from outside: the engine's defensive mode, schema functions not
    // trusted, extension loading off.
    void SetDefensive(BOOL bDefensive) { m_bDefensive = bDefensive != FALSE; }
    // Keeps every other connection to the file from writing (their readers go on) until Close:
    // the engine's write lock, held without writing. 3045 when another connection is writing.
    void LockOutWriters();

    BOOL IsOpen() const { return m_pConn != nullptr; }
    BOOL CanUpdate() const;
    BOOL CanTransact() const { return IsOpen(); }
    CString GetName() const { return m_strName; }
    // The connect string without its password.
    CString GetConnect() const { return m_strConnect; }
    short GetTableDefCount();
    void GetTableDefInfo(int nIndex, CDaoTableDefInfo& info, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO);
    void GetTableDefInfo(LPCTSTR lpszName, CDaoTableDefInfo& info, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO);
    void DeleteTableDef(LPCTSTR lpszName);
    long GetRecordsAffected() const { return 0; }

    CDaoWorkspace* m_pWorkspace;

    tessdao::Connection* GetConnection() const { return m_pConn.get(); }

private:
    friend class CDaoWorkspace;
    std::unique_ptr<tessdao::Connection> m_pConn;
    CString m_strName;
    CString m_strConnect;
    bool m_bDefensive = false;
};

class CDaoTableDef : public CObject {
    DECLARE_DYNAMIC(CDaoTableDef)
public:
    explicit CDaoTableDef(CDaoDatabase* pDatabase);
    ~CDaoTableDef() override;
    CDaoTableDef(const CDaoTableDef&) = delete;
    CDaoTableDef& operator=(const CDaoTableDef&) = delete;

    // Starts a new definition; fields and indexes follow, then Append.
    virtual void Create(LPCTSTR lpszName, long lAttributes = 0, LPCTSTR lpszSrcTable = nullptr,
                        LPCTSTR lpszConnect = nullptr);
    // Opens the definition of an existing table (3265 when there is none).
    virtual void Open(LPCTSTR lpszName);
    virtual void Append();
    virtual void Close();

    // On an appended table these change the table at once.
    void CreateField(LPCTSTR lpszName, short nType, long lSize, long lAttributes = 0);
    void CreateField(CDaoFieldInfo& fieldinfo);
    void CreateIndex(CDaoIndexInfo& indexinfo);
    void DeleteIndex(LPCTSTR lpszName);

    BOOL IsOpen() const { return m_bOpen || m_bNew; }
    CString GetName() const;
    long GetAttributes() const;
    BOOL CanUpdate() const;
    short GetFieldCount() const;
    void GetFieldInfo(int nIndex, CDaoFieldInfo& fieldinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;
    void GetFieldInfo(LPCTSTR lpszName, CDaoFieldInfo& fieldinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;
    short GetIndexCount() const;
    void GetIndexInfo(int nIndex, CDaoIndexInfo& indexinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;
    void GetIndexInfo(LPCTSTR lpszName, CDaoIndexInfo& indexinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;
    long GetRecordCount() const;

    CDaoDatabase* m_pDatabase;

private:
    struct Pending;
    // The definition being built, or the open table's; error when neither.
    const tessdao::TableDef& CurrentDef() const;
    std::unique_ptr<Pending> m_pending;  // the definition being built, before Append
    CString m_strName;                   // the open table
    bool m_bOpen = false;
    bool m_bNew = false;
};
