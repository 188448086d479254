/*
 * Rows come from m_pRead, which points either at the caller's archive or at an own archive over
 * the reopened file, whose reading starts at the first byte whatever the caller has consumed.
 */
#include "storage/TextRows.h"

CTextRowReader::CTextRowReader(CArchive& ar) : m_pRead(&ar)
{
    CFile* pFile = ar.GetFile();
    const CString strPath = pFile ? pFile->GetFilePath() : CString();
    if (!strPath.IsEmpty())
    {
        m_pFile = std::make_unique<CFile>(strPath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeText);
        m_pArchive = std::make_unique<CArchive>(m_pFile.get(), CArchive::load);
        m_pRead = m_pArchive.get();
    }
}

CTextRowReader::~CTextRowReader() = default;

BOOL CTextRowReader::ReadRow(std::string& row)
{
    CString s;
    if (!m_pRead->ReadString(s))
        return FALSE;
    row = s.str();
    return TRUE;
}
