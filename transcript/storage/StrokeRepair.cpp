// The links between the steno and raw-steno tracks: conformed after a read, and a raw track
// rebuilt from a steno file by the strokes' time stamps.
#include "model/TranscriptDoc.h"

#include <algorithm>
#include <vector>

namespace
{

// Source of a raw record read from a steno file.
constexpr CDocTranInfo::STROKESOURCE kSourceStenoFile = static_cast<CDocTranInfo::STROKESOURCE>(6);

const char* const kWrongStenoFile =
    "Application can't load the RAW steno track from the selected file (incorrect steno size).\n"
    "Please check that you use a steno file for current transcript.";

}  // namespace

void CTranscriptDoc::ConformSteno()
{
    if (m_RawStenoInfo.GetSize() == 0)
        return;
    const int nSteno = GetNumStrokes();
    if (GetNumRawStrokes() < nSteno)
    {
        m_RawStenoInfo.RemoveAll();
        for (int i = 0; i < nSteno; ++i)
        {
            m_RawStenoInfo.Add(m_StenoInfo[i]);
            m_StenoInfo[i].SetRawStenoRef(i);
            CDocTranInfo& raw = m_RawStenoInfo[i];
            raw.SetStenoLink(i);
            raw.SetSource(CDocTranInfo::SourceCopiedFromSteno);
            raw.SetState(CDocTranInfo::StateTranslated);
        }
    }
    const int nRaw = GetNumRawStrokes();
    const short nLayout = static_cast<short>(m_nStenoKeyboardLayout);
    for (int i = 0; i < nSteno; ++i)
    {
        CDocTranInfo& steno = m_StenoInfo[i];
        int r = steno.GetRawStenoRef();
        if (r < -1)
        {
            steno.SetRawStenoRef(-1);
            continue;
        }
        if (r > nRaw - 1)
        {
            r = nRaw - 1;
            steno.SetRawStenoRef(r);
        }
        if (r == -1)
            continue;
        CDocTranInfo& raw = m_RawStenoInfo[r];
        if (steno.GetStroke().GetStrSpaced(nLayout) != raw.GetStroke().GetStrSpaced(nLayout))
            steno.SetRawStenoRef(-1);
        else if (raw.GetStenoLink() < 0)
        {
            raw.SetStenoLink(i);
            raw.SetState(CDocTranInfo::StateTranslated);
        }
    }
}

void CTranscriptDoc::RepairRawStenoFromStn(CString strPath, bool bReplace)
{
    const int nSteno = GetNumStrokes();
    if (nSteno == 0)
        return;
    const int nOldRaw = GetNumRawStrokes();
    if (nOldRaw > 0 && !bReplace)
        return;

    std::vector<CDocTranInfo> records;
    {
        CFile file;
        if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite))
            return;
        try
        {
            CArchive ar(&file, CArchive::load, 4096);
            for (;;)
            {
                CStroke stroke;
                if (stroke.ReadStn(ar) < 8)
                    break;
                CDocTranInfo info(stroke, CTranFlags());
                info.SetMediaSyncTimeStamp(stroke.GetTimeStamp());
                info.SetSource(kSourceStenoFile);
                info.SetState(CDocTranInfo::StateNotSet);
                records.push_back(std::move(info));
            }
        }
        catch (const CException&)
        {
            // A file that cannot be read to its end gives nothing to repair from.
            return;
        }
    }
    // A steno file without strokes has nothing to link: the document stays as it was.
    if (records.empty())
        return;

    if (nOldRaw > 0)
    {
        // The file must belong to this transcript: its strokes may neither all come after the
        // last steno stroke nor end before the first one.
        const CDocTranInfo& check = records[std::min<size_t>(static_cast<size_t>(nOldRaw - 1), records.size() - 1)];
        if (m_StenoInfo[nSteno - 1].GetStrokeTimeStamp() < records.front().GetStrokeTimeStamp() ||
            check.GetStrokeTimeStamp() < m_StenoInfo[0].GetStrokeTimeStamp())
        {
            AfxMessageBox(kWrongStenoFile, MB_OK, 0);
            return;
        }
    }

    for (int i = 0; i < nSteno; ++i)
        m_StenoInfo[i].SetRawStenoRef(-1);
    m_RawStenoInfo.RemoveAll();
    for (CDocTranInfo& r : records)
        m_RawStenoInfo.Add(r);
    const int nRaw = GetNumRawStrokes();

    // One forward walk over both tracks. p is the first steno record not yet linked; q is where
    // the scan for the previous raw record stopped, every record in p .. q - 1 being earlier than
    // it, so a raw record no earlier than the previous one can resume there.
    int p = 0;
    int q = 0;
    CTime32 prevTime;
    for (int k = 0; k < nRaw; ++k)
    {
        const CTime32 t = m_RawStenoInfo[k].GetStrokeTimeStamp();
        int j = (k > 0 && t >= prevTime) ? std::max(p, q) : p;
        prevTime = t;
        for (; j < nSteno; ++j)
        {
            const CTime32 s = m_StenoInfo[j].GetStrokeTimeStamp();
            if (s == t)
            {
                m_StenoInfo[j].SetRawStenoRef(k);
                m_RawStenoInfo[k].SetStenoLink(j);
                m_RawStenoInfo[k].SetState(CDocTranInfo::StateTranslated);
                p = j + 1;
                ++j;
                break;
            }
            if (s > t)
                break;
        }
        q = j;
    }

    if (m_StenoInfo[0].GetRawStenoRef() == -1)
        m_StenoInfo[0].SetRawStenoRef(0);
    for (int i = 1; i < nSteno; ++i)
        if (m_StenoInfo[i].GetRawStenoRef() == -1)
            m_StenoInfo[i].SetRawStenoRef(m_StenoInfo[i - 1].GetRawStenoRef());
}
