/*
 * Builds DAO tables and keeps opened definitions in pointers that the caller holds. A definition
 * is opened or built on first use, then reused until DictReleaseTableDef closes and deletes it.
 * The column read and the edit cancel absorb DAO exceptions, so callers need no handler of their
 * own.
 */
#include "database/DictTables.h"

#include <memory>
#include <vector>

void DictCreateIndex(CDaoTableDef* pTableDef, const DictIndexSpec& index) {
    // The vector gives CreateIndex a writable array, which an initializer_list cannot, and has to
    // live until that call returns.
    std::vector<CDaoIndexFieldInfo> fields(index.fields);
    CDaoIndexInfo info;
    info.m_strName = index.name;
    info.m_pFieldInfos = fields.data();
    info.m_nFields = static_cast<short>(fields.size());
    info.m_bPrimary = index.primary;
    info.m_bUnique = index.unique;
    info.m_bRequired = index.required;
    info.m_bIgnoreNulls = index.ignoreNulls;
    pTableDef->CreateIndex(info);
}

void DictDefineTable(CDaoTableDef* pTableDef, const char* name, std::initializer_list<DictFieldSpec> fields,
                     std::initializer_list<DictIndexSpec> indexes) {
    pTableDef->Create(name, 0, nullptr, nullptr);
    for (const DictFieldSpec& f : fields) pTableDef->CreateField(f.name, f.type, f.size, 0);
    for (const DictIndexSpec& ix : indexes) DictCreateIndex(pTableDef, ix);
    pTableDef->Append();
}

CDaoTableDef* DictTableDef(CDaoDatabase* pDatabase, CDaoTableDef*& pCache, const char* name, DictTableBuilder build) {
    if (pCache) return pCache;
    auto td = std::make_unique<CDaoTableDef>(pDatabase);
    try {
        td->Open(name);
    } catch (const CDaoException& e) {
        if (e.GetErrorCode() != DAOERR_ITEM_NOT_FOUND) throw;
        td = std::make_unique<CDaoTableDef>(pDatabase);
        build(td.get(), pDatabase);
    }
    // Stored only now, so a throw from Open or build frees the object and leaves pCache null for
    // the next call to retry.
    pCache = td.release();
    return pCache;
}

void DictReleaseTableDef(CDaoTableDef*& pCache) {
    if (!pCache) return;
    if (pCache->IsOpen()) pCache->Close();
    delete pCache;
    pCache = nullptr;
}

const COleVariant& DictColumn(const CDaoRecordset& set, int nColumn) {
    // Static because the function returns a reference, which must stay valid after the call.
    static const COleVariant kNull = COleVariant::Null();
    try {
        return set.GetFieldValueRef(nColumn);
    } catch (const CDaoException&) {
        return kNull;
    }
}

void DictCancelEdit(CDaoRecordset& set) {
    try {
        if (set.IsOpen() && set.GetEditMode() != dbEditNone) set.CancelUpdate();
    } catch (const CDaoException&) {
    }
}
