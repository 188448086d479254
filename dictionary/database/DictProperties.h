#pragma once
// Named properties of a database with a "Properties" table (dictionaries, template
// dictionaries): each call opens and gives back a property recordset of its own, and database
// errors are swallowed (a read gives the default, a write stores nothing).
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
            result = value.vt == VT_BSTR ? value.GetString() : CString();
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
        // The column takes no zero-length text: an empty value is kept as Null.
        rs->SetFieldValue(1, strValue.IsEmpty() ? COleVariant::Null() : COleVariant(strValue));
        rs->Update();
    } catch (const CDaoException&) {
        try {
            if (rs && rs->IsOpen() && rs->GetEditMode() != dbEditNone) rs->CancelUpdate();
        } catch (const CDaoException&) {
        }
    }
    db.ClosePropRecord(rs);
}

inline CString DictIntegerText(int nValue) {
    CString text;
    text.Format("%ld", static_cast<long>(nValue));
    return text;
}
