#pragma once
// Named properties of a database with a "Properties" table (dictionaries, template
// dictionaries): each call opens and gives back a property recordset of its own, and database
// errors are swallowed (a read gives the default, a write stores nothing).
#include "database/DictTables.h"
#include "database/Dictionary.h"

template <class Database>
CString DictGetProperty(Database& db, const CString& strName, const CString& strDefault) {
    CString result = strDefault;
    CPropRecord* rs = nullptr;
    try {
        rs = db.OpenPropRecord();
        COleVariant key(strName);
        if (rs->Seek("=", &key)) {
            const COleVariant value = rs->GetFieldValue(1);
            result = DictText(value);
        }
    } catch (const CDaoException&) {
        result = strDefault;
    }
    db.ClosePropRecord(rs);
    return result;
}

template <class Database>
void DictSetProperty(Database& db, const CString& strName, const CString& strValue) {
    CPropRecord* rs = nullptr;
    try {
        rs = db.OpenPropRecord();
        COleVariant key(strName);
        if (rs->Seek("=", &key)) {
            rs->Edit();
        } else {
            rs->AddNew();
            rs->SetFieldValue(0, COleVariant(strName));
        }
        rs->SetFieldValue(1, DictTextOrNull(strValue));
        rs->Update();
    } catch (const CDaoException&) {
        if (rs) DictCancelEdit(*rs);
    }
    db.ClosePropRecord(rs);
}

inline CString DictIntegerText(int nValue) {
    CString text;
    text.Format("%ld", static_cast<long>(nValue));
    return text;
}
