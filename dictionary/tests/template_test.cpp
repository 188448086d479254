/*
 * Creates a template dictionary from an empty file, adds and finds entries through its record
 * object, then reopens the file with plain DAO classes to check the table and indexes. The steps
 * share one database and build on each other, so their order matters.
 */
#include "dict_fixture.h"

#include "settings/TessalyData.h"
#include "templates/TemplateDictionary.h"

namespace {

TEST(TemplateDictionary, DefaultNameIsInTheDictionariesFolder) {
    EXPECT_EQ(CKRTemplateDictRec::GetDefaultDBName(), CTessalyData().GetDictionaryDir() + "\\default.tmd");
    EXPECT_EQ(CKRTemplateDictRec::GetDefaultSQL(), "[Personnel]");
}

TEST(TemplateDictionary, EmptyFileIsRecreatedAndTemplatesAreKept) {
    const std::string path = tesstest::NewDir("template") + "/default.tmd";
    tesstest::WriteFile(path, "");
    CKRTemplateDictionary db;
    db.Open(path.c_str());
    EXPECT_EQ(db.GetProperty("Missing", "default"), "default");
    db.SetProperty("Count", 3);
    EXPECT_EQ(db.GetProperty("Count", ""), "3");

    CKRTemplateDictRec* rs = db.OpenDictRecord(dbOpenTable);
    EXPECT_EQ(db.m_nOpenDictRecords, 1);
    EXPECT_EQ(rs->IsEmpty(), 1);
    EXPECT_EQ(rs->AddEntry(Steno("KAT/TKOG"), "Mr. Catdog", 2, 1, 0), 1);
    EXPECT_EQ(rs->AddEntry(Steno("KAT/TKOG"), "again", 0, 0, 0), 0);  // the outline is held
    EXPECT_EQ(rs->AddEntry(Steno("PHOUS"), "Ms. Mouse", 3, 2, 0), 1);
    // KAT is only the first stroke of the stored KAT/TKOG, hence a partial match.
    CSteno first = Steno("KAT");
    EXPECT_EQ(rs->FindSteno(first), srchPartial);
    CSteno whole = Steno("KAT/TKOG");
    ASSERT_EQ(rs->FindSteno(whole), srchExact);
    EXPECT_EQ(rs->GetEnglish(), "Mr. Catdog");
    EXPECT_EQ(rs->GetItemIndex(), 2);
    EXPECT_EQ(rs->GetItemType(), 1);
    EXPECT_EQ(rs->GetSteno().GetStrHex(), whole.GetStrHex());
    // The English searches below need this index to be current.
    rs->SetCurrentIndex(CKRTemplateDictRec::m_strIndEnglish);
    CString text = "MS. MOUSE";
    EXPECT_EQ(rs->FindEnglish(text), srchExact);
    // No entry starts this way; "Mr. D" sorts after "Mr. Catdog", so the search stops at the next
    // one, "Ms. Mouse". "Z" sorts after both and finds nothing.
    text = "Mr. D";
    EXPECT_EQ(rs->FindEnglish(text), srchNext);
    EXPECT_EQ(rs->GetEnglish(), "Ms. Mouse");
    text = "Z";
    EXPECT_EQ(rs->FindEnglish(text), srchNotFound);
    EXPECT_EQ(rs->DoModalDlgAddEntry(nullptr), 2);
    EXPECT_EQ(rs->DoModalDlgEditEntry(nullptr), 2);
    db.CloseDictRecord(rs);
    EXPECT_EQ(rs, nullptr);
    EXPECT_EQ(db.m_nOpenDictRecords, 0);
    db.Close();

    CDaoDatabase check;
    check.Open(path.c_str());
    CDaoTableDef td(&check);
    td.Open("Personnel");
    // Field and index positions count from zero, so 2 is the third field.
    ASSERT_EQ(td.GetFieldCount(), 4);
    CDaoFieldInfo field;
    td.GetFieldInfo(2, field);
    EXPECT_EQ(field.m_strName, "Item Index");
    EXPECT_EQ(field.m_nType, dbInteger);
    CDaoIndexInfo index;
    td.GetIndexInfo(0, index);
    EXPECT_EQ(index.m_strName, "StenoIndex");
    EXPECT_TRUE(index.m_bPrimary);
    td.GetIndexInfo(1, index);
    EXPECT_EQ(index.m_strName, "EnglishIndex");
    // Two outlines may share one translation, so this index must allow duplicates.
    EXPECT_FALSE(index.m_bUnique);
}

}  // namespace
