/*
 * Keeps a document's paragraph styles findable by folded name and by a hash of their settings, so
 * a reader need not scan them for each paragraph. The lookups and changes first call Build, which
 * walks the document once; Add and Set then write to the document and to both maps together. The
 * format map may hold entries that no longer fit, so FindUnnamed compares each candidate with the
 * style the document has now.
 */
#include "storage/ParaStyleIndex.h"

#include "model/TranscriptDoc.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{

void Mix(std::size_t& h, std::size_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
}

void MixText(std::size_t& h, const CString& s)
{
    Mix(h, std::hash<std::string_view>()(s.view()));
}

}  // namespace

std::string CParaStyleIndex::Fold(const CString& strName)
{
    CString s = strName;
    s.MakeLower();
    s.Trim();
    return std::string(s.view());
}

bool CParaStyleIndex::IsUnnamed(const CString& strName)
{
    // The prefix is nine characters and its case counts, so "RTF Style 012" passes and "rtf style
    // 012" does not, although Fold treats these two as one name.
    return std::strncmp(strName.GetString(), "RTF Style", 9) == 0;
}

// The name stays out of the hash, so styles that differ only by name meet in one bucket. The tab
// count goes in ahead of the tabs themselves.
std::size_t CParaStyleIndex::FormatHash(const CTessParaProp& prop)
{
    std::size_t h = 0;
    Mix(h, prop.GetFontID());
    Mix(h, static_cast<std::size_t>(prop.GetJustify()));
    Mix(h, static_cast<std::size_t>(prop.GetFirstLineIndent()));
    Mix(h, static_cast<std::size_t>(prop.GetLeftMargin()));
    Mix(h, static_cast<std::size_t>(prop.GetRightMargin()));
    Mix(h, static_cast<std::size_t>(prop.GetSpacing()));
    const int nTabs = prop.GetNumTabs();
    Mix(h, static_cast<std::size_t>(nTabs));
    for (int i = 0; i < nTabs; ++i)
        Mix(h, static_cast<std::size_t>(prop.GetTabArrayPtr()[i]));
    MixText(h, prop.GetContinuationText());
    MixText(h, prop.GetDefaultPunctText());
    MixText(h, prop.GetStyleChangeText(1));
    return h;
}

void CParaStyleIndex::EnterFormat(short nID, const CTessParaProp& prop)
{
    if (!IsUnnamed(prop.GetName()))
        return;
    // Sorted insertion keeps ids ascending and free of repeats, so FindUnnamed meets the lowest
    // matching id first, even after Set enters an older style late.
    std::vector<short>& ids = m_byFormat[FormatHash(prop)];
    const auto at = std::lower_bound(ids.begin(), ids.end(), nID);
    if (at == ids.end() || *at != nID)
        ids.insert(at, nID);
}

void CParaStyleIndex::Build()
{
    if (m_bBuilt)
        return;
    m_bBuilt = true;
    const int n = m_pDoc->GetNumParaProps();
    m_byName.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const short id = static_cast<short>(i);
        const CTessParaProp prop = m_pDoc->GetParaProp(id);
        m_byName.emplace(Fold(prop.GetName()), id);  // the first of a name stays
        EnterFormat(id, prop);
    }
}

short CParaStyleIndex::Find(const CString& strName)
{
    Build();
    const auto it = m_byName.find(Fold(strName));
    return it == m_byName.end() ? -1 : it->second;
}

short CParaStyleIndex::FindUnnamed(const CTessParaProp& prop)
{
    Build();
    const auto it = m_byFormat.find(FormatHash(prop));
    if (it == m_byFormat.end())
        return -1;
    for (const short id : it->second)
    {
        const CTessParaProp style = m_pDoc->GetParaProp(id);
        if (IsUnnamed(style.GetName()) && style.IsSameNoName(prop))
            return id;
    }
    return -1;
}

short CParaStyleIndex::Add(const CTessParaProp& prop)
{
    Build();
    const short found = Find(prop.GetName());
    if (found >= 0)
    {
        Set(found, prop);
        return found;
    }
    // Ids run from 0, so with at most 32767 styles the highest id is 32766 and fits a short.
    if (m_pDoc->GetNumParaProps() >= kMaxStyles)
        return -1;
    const short id = m_pDoc->AddNewParaProp(prop);
    m_byName.emplace(Fold(prop.GetName()), id);
    EnterFormat(id, prop);
    return id;
}

void CParaStyleIndex::Set(short nID, const CTessParaProp& prop)
{
    Build();
    m_pDoc->SetParaProp(nID, prop);
    // Only a name of the same fold replaces a style's settings here, so the name entry holds;
    // the old format entry stays behind and fails its check.
    m_byName.emplace(Fold(prop.GetName()), nID);
    EnterFormat(nID, prop);
}

CString CParaStyleIndex::NextUnnamedName()
{
    Build();
    CString strName;
    // The counter keeps its place between calls, as names never leave m_byName. The name returned
    // is not reserved: until a style takes it, the next call gives it again.
    for (;; ++m_nNextUnnamed)
    {
        strName.Format("RTF Style %03d", m_nNextUnnamed);
        if (m_byName.find(Fold(strName)) == m_byName.end())
            return strName;
    }
}
