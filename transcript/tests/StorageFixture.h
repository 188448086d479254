// Test helpers for transcript files: a document that opens the stream readers and writers and
// records what it reports, and helpers that read and rewrite single streams of a file.
#pragma once

#include "StoredBytes.h"
#include "TrackFixture.h"
#include "storage/storage.h"
#include "tess_test.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// Gives tests a transcript document whose stored state they can inspect, and raw access to the
// streams of a file on disk. CStoreDoc republishes base members through using declarations so a
// test can set and call them directly, while its overrides collect messages and count resets. The
// stgfile helpers need only a path: Streams takes a snapshot, and Rewrite opens the storage, hands
// it to a callback and commits, with PutStream meant to be called inside that callback. Storages
// are opened share-exclusive, so other holders of the file should release it first.
class CStoreDoc : public CTrackDoc
{
public:
    using CTranscriptDoc::m_Bookmarks;
    using CTranscriptDoc::m_BirdCages;
    using CTranscriptDoc::m_bMediaRecorded;
    using CTranscriptDoc::m_bNumberQuestions;
    using CTranscriptDoc::m_bUseCharPerLine;
    using CTranscriptDoc::m_dDefaultCPI;
    using CTranscriptDoc::m_dDefaultCPL;
    using CTranscriptDoc::m_dwStartingQuestionNum;
    using CTranscriptDoc::m_Exhibits;
    using CTranscriptDoc::m_Footer;
    using CTranscriptDoc::m_Headers;
    using CTranscriptDoc::m_IndexFooter;
    using CTranscriptDoc::m_IndexHeader;
    using CTranscriptDoc::m_IndexItems;
    using CTranscriptDoc::m_nBuild;
    using CTranscriptDoc::m_nIndexFooterCenter;
    using CTranscriptDoc::m_nIndexHeaderCenter;
    using CTranscriptDoc::m_nReduce4Gutter;
    using CTranscriptDoc::m_nReduce4MarginTop;
    using CTranscriptDoc::m_nReduce4PageOrder;
    using CTranscriptDoc::m_nReducedFooterCenter;
    using CTranscriptDoc::m_nReducedHeaderCenter;
    using CTranscriptDoc::m_nReducedHeaderTop;
    using CTranscriptDoc::m_nVersion;
    using CTranscriptDoc::m_Objections;
    using CTranscriptDoc::m_ReducedFooter;
    using CTranscriptDoc::m_ReducedHeader;
    using CTranscriptDoc::m_SpeakerPickList;
    using CTranscriptDoc::m_strAudioPath;
    using CTranscriptDoc::m_strMediaPathName;
    using CTranscriptDoc::m_strVideoPath;
    using CTranscriptDoc::m_TranslatorSettings;
    using CTranscriptDoc::m_AutoSave;
    using CTranscriptDoc::OpenRegularStorageMiscInfo;
    using CTranscriptDoc::SaveRegularStorageFileInfo;
    using CTranscriptDoc::SaveRegularStorageMiscInfo;

    // Texts in the order they were reported, repeats included, so a test can check both the
    // wording and the number of messages.
    std::vector<std::string> reported;
    // Lets a test tell whether an operation reset the document, which the emptied pages alone
    // would not prove for a document that had none.
    int newDocuments = 0;

    void ReportMessage(CString strText, int, int, int, int) override { reported.push_back(strText.GetString()); }
    // Stands in for the new-document reset: empties the text and takes the new document's level.
    BOOL OnNewDocument() override
    {
        // Of the document's content only the pages are cleared; bookmarks, headers, exhibits and
        // the rest keep their values, so a test that depends on those starts from a fresh object.
        ++newDocuments;
        m_Pages.RemoveAll();
        m_nBuild = CurrentFormat;
        m_nVersion = CurrentFormat;
        return TRUE;
    }
};

namespace stgfile
{

inline Bytes FileBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, the same result as a file of zero
    // length.
    std::ifstream in(path, std::ios::binary);
    // The streambuf iterators copy raw characters; istream_iterator would skip whitespace bytes
    // and corrupt the comparison.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every stream of the file by name; empty when the file cannot be read.
inline std::map<std::string, Bytes> Streams(const std::string& path)
{
    std::map<std::string, Bytes> out;
    IStorage* stg = nullptr;
    if (FAILED(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg)))
        return out;
    IEnumSTATSTG* en = nullptr;
    stg->EnumElements(0, nullptr, 0, &en);
    STATSTG st{};
    ULONG got = 0;
    // The loop ends at the first result other than S_OK, and a null enumerator skips it
    // altogether. An element that does not open as a stream is left out of the map.
    while (en && en->Next(1, &st, &got) == S_OK && got == 1)
    {
        IStream* s = nullptr;
        if (SUCCEEDED(stg->OpenStream(st.szName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s)))
        {
            Bytes b(static_cast<size_t>(st.cbSize.QuadPart));
            ULONG n = 0;
            s->Read(b.data(), static_cast<ULONG>(b.size()), &n);
            // Shortens the buffer to what was really read, so a short read does not show up as
            // trailing zero bytes.
            b.resize(n);
            out[st.szName] = b;
            s->Release();
        }
    }
    if (en)
        en->Release();
    stg->Release();
    return out;
}

// Rewrites the file after edit(storage) changed its streams.
inline void Rewrite(const std::string& path, const std::function<void(IStorage*)>& edit)
{
    // The assertions return from this helper only, so the calling test goes on after a failed
    // open. Transacted mode holds the edits back until Commit.
    IStorage* stg = nullptr;
    ASSERT_EQ(S_OK, StgOpenStorage(path.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED,
                                   nullptr, 0, &stg));
    edit(stg);
    ASSERT_EQ(S_OK, stg->Commit(STGC_DEFAULT));
    stg->Release();
}

// STGM_CREATE replaces a stream of the same name. Empty input still leaves a stream, of length
// zero, because only the write is skipped.
inline void PutStream(IStorage* stg, const char* name, const Bytes& bytes)
{
    IStream* s = nullptr;
    ASSERT_EQ(S_OK, stg->CreateStream(name, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE, 0, 0, &s));
    ULONG n = 0;
    if (!bytes.empty())
        s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
    s->Release();
}

// Two 16-bit values, low byte first: level 300 (0x012C) becomes 2C 01. Bits above the sixteenth
// are dropped.
inline Bytes FileInfoBytes(int level, int version)
{
    Bytes b;
    Put(b, {level & 0xFF, (level >> 8) & 0xFF, version & 0xFF, (version >> 8) & 0xFF});
    return b;
}

}  // namespace stgfile
