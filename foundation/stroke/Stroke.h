#pragma once
// One steno stroke: the keys pressed together (24 key bits of a 32-bit key word), when the
// stroke arrived and how long after the previous one. A plain value, copied everywhere.
//
// Layout codes: 1 GrandJean, 2 German, every other value Normal.
#include "afx.h"
#include "time/Time32.h"

#include <string>
#include <string_view>

class CStroke {
public:
    enum Layout : short { layoutNormal = 0, layoutGrandJean = 1, layoutGerman = 2 };

    CStroke() = default;
    CStroke(const CStroke&) = default;
    CStroke& operator=(const CStroke&) = default;
    // The first four bytes are the key word as stored (byte 0 = bits 0-7).
    explicit CStroke(const unsigned char* pBytes);
    // Parses steno text with SetString; time stamp and elapsed 0.
    CStroke(const CString& text, short layout);

#define TESS_STROKE_KEY(name, bit)                                 \
    int Get##name() const { return static_cast<int>((m_keys >> (bit)) & 1u); } \
    void Set##name(int on) { m_keys = (m_keys & ~(1u << (bit))) | ((static_cast<UINT>(on) & 1u) << (bit)); }
    TESS_STROKE_KEY(Mark, 7)
    TESS_STROKE_KEY(NumberBar, 6)
    TESS_STROKE_KEY(LS, 5)
    TESS_STROKE_KEY(LT, 4)
    TESS_STROKE_KEY(LK, 3)
    TESS_STROKE_KEY(LP, 2)
    TESS_STROKE_KEY(LW, 1)
    TESS_STROKE_KEY(LH, 0)
    TESS_STROKE_KEY(LR, 15)
    TESS_STROKE_KEY(A, 14)
    TESS_STROKE_KEY(O, 13)
    TESS_STROKE_KEY(Asterisk, 12)
    TESS_STROKE_KEY(E, 11)
    TESS_STROKE_KEY(U, 10)
    TESS_STROKE_KEY(RF, 9)
    TESS_STROKE_KEY(RR, 8)
    TESS_STROKE_KEY(RP, 23)
    TESS_STROKE_KEY(RB, 22)
    TESS_STROKE_KEY(RL, 21)
    TESS_STROKE_KEY(RG, 20)
    TESS_STROKE_KEY(RT, 19)
    TESS_STROKE_KEY(RS, 18)
    TESS_STROKE_KEY(RD, 17)
    TESS_STROKE_KEY(RZ, 16)
#undef TESS_STROKE_KEY

    UINT GetUINT() const { return m_keys; }
    void SetUINT(UINT keys) { m_keys = keys; }
    void Empty() { m_keys = 0; }
    // No key among the 24 key bits.
    BOOL IsEmpty() const { return (m_keys & kKeyMask) == 0; }
    // Flips the 24 key bits; bits 24-31 stay.
    void Invert() { m_keys ^= kKeyMask; }

    // Compare the whole key words; time stamps and elapsed times are ignored.
    bool operator==(const CStroke& o) const { return m_keys == o.m_keys; }
    bool operator!=(const CStroke& o) const { return m_keys != o.m_keys; }
    // Every key of s is also pressed here.
    BOOL ContainsPartial(CStroke s) const { return (s.m_keys & ~m_keys & kKeyMask) == 0; }

    CTime32 GetTimeStamp() const { return m_time; }
    void SetTimeStamp(CTime32 time) { m_time = time; }
    UINT GetElapsed() const { return m_elapsed; }
    void SetElapsed(UINT ms) { m_elapsed = ms; }

    // The left (beginning) or right (ending) keys of this stroke into key bytes 0-2 of result.
    void GetBeginning(CStroke& result, short layout) const;
    void GetEnding(CStroke& result, short layout) const;

    int HasAsterisk(short layout) const;
    int HasLeftConsonant(short layout) const;
    int HasRightConsonant(short layout) const;
    int HasShortVowel(short layout) const;
    int HasLongVowel(short layout) const;
    int GetLeftCount(short layout, int vowels) const;
    int GetRightCount(short layout, int vowels) const;
    int IsLeftBank(short layout, int vowelsAllowed, int minimum) const;
    int IsRightBank(short layout, int vowelsAllowed, int minimum) const;
    int IsBothBanks(short layout, int vowelsAllowed, int leftMinimum, int rightMinimum) const;

    // Text forms. Spaced: 24 columns, one per steno position. Compressed: the display form,
    // "-" before the right-hand keys. Clipboard: as typed. RTF: the steno text of RTF/CRE
    // files. Hex: key bytes 0-2 as six hexadecimal characters ("" without keys).
    CString GetStrSpaced(short layout) const;
    CString GetStrCompressed(short layout) const;
    CString GetStrClipboard(short layout) const;
    CString GetStrRtf(short layout) const;
    // The same form appended to out (no CString made for the Normal and German layouts).
    void AppendStrRtf(std::string& out, short layout) const;
    CString GetStrHex() const;

    // Parsers clear the key word and return 0 when the whole text was taken, else the position
    // of the first problem: a repeated key gives its 0-based index, an unknown character its
    // index plus one. Parsing runs to the end of the text either way.
    int SetString(const CString& text, short layout);
    int SetRtf(const CString& text, short layout);
    // Letter chords of the Quaver abbreviation form, Normal key bits.
    int SetQuaverString(const CString& text);
    // Up to six hexadecimal characters, read as one number; bits 24-31 stay.
    void SetStrHex(CString text);
    // The same from the text at start (up to six digits, ending at the first non-digit).
    void SetStrHex(std::string_view text, std::size_t start);

    // Steno backspace: drops the last character of the compressed form.
    void RemoveLastChar(short layout);
    // Every key of the text is pressed in this stroke.
    BOOL GetLetters(CString text, short layout) const;
    // Presses (on nonzero) or releases the keys of the text.
    void SetLetters(CString text, int on, short layout);

    // Writer packets. Sten8000: 3 bytes, steno order from S- with the number bar and the mark
    // last. Stentura: 4 bytes of 6 bits, mark first. Flash and XScribe: key bytes as they are;
    // Baron: key bytes reversed; Merit: 4 bytes, key bytes in bytes 1-3 with their bits reversed.
    void SetSten8000(const unsigned char* packet);
    void GetSten8000(unsigned char* out) const;
    unsigned char GetSten8000Byte(int i) const;
    void SetStentura(const unsigned char* packet);
    void GetStentura(unsigned char* out) const;
    void SetFlash(const unsigned char* packet);
    void SetXScribe(const unsigned char* packet);
    void SetBaron(const unsigned char* packet);
    void SetMerit(const unsigned char* packet);

    // The 8-byte steno-file record: key word, then time stamp, little-endian. ReadStn returns the
    // bytes read; a short record (fewer than 8) leaves the stroke unchanged.
    UINT ReadStn(CArchive& ar);
    UINT ReadStn(CFile* pFile);
    UINT ReadStn(IStream* pStream);
    void WriteStn(CArchive& ar) const;
    void WriteStn(CFile* pFile) const;
    ULONG WriteStn(IStream* pStream) const;

    // The stroke record of transcripts: key word and time stamp; records of version 221 carry
    // the elapsed time too (loading only). For other versions the elapsed time is derived from
    // previousTime, which is set to the loaded time stamp. Short reads and failed writes raise
    // CArchiveException.
    void Serialize(CArchive& ar, int nVersion, LONG& previousTime);
    void Serialize(IStream* pStream, int nVersion, int bStoring, LONG& previousTime);
    void SerializeElapsed(CArchive& ar);
    void SerializeElapsed(IStream* pStream, int bStoring);

    // One line "{\*\cxs steno}{\*\cxt hh:mm:ss}{\*\cxe elapsed}" and CR LF, in one write.
    void WriteRtf(CFile* pFile, short layout) const;
    // Elapsed milliseconds as hours:minutes:seconds:frames (33 ms a frame).
    CString GetElapsedString() const;

    static constexpr UINT kKeyMask = 0x00FFFFFFu;

private:
    static bool IsGrandJean(short layout) { return layout == layoutGrandJean; }
    static bool IsGerman(short layout) { return layout == layoutGerman; }
    int Bit(int bit) const { return static_cast<int>((m_keys >> bit) & 1u); }
    int CountBits(UINT mask) const;

    void GetBeginningNormal(CStroke& result) const;
    void GetBeginningGrandJean(CStroke& result) const;
    void GetEndingNormal(CStroke& result) const;
    void GetEndingGrandJean(CStroke& result) const;
    int HasAsteriskNormal() const;
    int HasAsteriskGrandJean() const;
    int HasLeftConsonantNormal() const;
    int HasLeftConsonantGrandJean() const;
    int HasRightConsonantNormal() const;
    int HasRightConsonantGrandJean() const;
    int HasRightConsonantGerman() const;
    int HasShortVowelNormal() const;
    int HasShortVowelGrandJean() const;
    int HasLongVowelNormal() const;
    int HasLongVowelGrandJean() const;
    int GetLeftCountNormal(int vowels) const;
    int GetLeftCountGrandJean(int vowels) const;
    int GetRightCountNormal(int vowels) const;
    int GetRightCountGrandJean(int vowels) const;
    int IsLeftBankNormal(int vowelsAllowed, int minimum) const;
    int IsLeftBankGrandJean(int vowelsAllowed, int minimum) const;
    int IsRightBankNormal(int vowelsAllowed, int minimum) const;
    int IsRightBankGrandJean(int vowelsAllowed, int minimum) const;
    int IsBothBanksNormal(int vowelsAllowed, int leftMinimum, int rightMinimum) const;
    int IsBothBanksGrandJean(int vowelsAllowed, int leftMinimum, int rightMinimum) const;
    // Left and right counts of the bank tests; -1 when a vowel or asterisk rules the stroke out.
    int BankLeftCount(bool grandJean, int vowelsAllowed) const;
    int BankRightCount(bool grandJean, int vowelsAllowed) const;

    CString GetStrSpacedNormal() const;
    CString GetStrSpacedGrandJean() const;
    CString GetStrSpacedGerman() const;
    CString GetStrCompressedNormal() const;
    CString GetStrCompressedGrandJean() const;
    CString GetStrCompressedGerman() const;
    CString GetStrClipboardNormal() const;
    CString GetStrClipboardGrandJean() const;
    CString GetStrClipboardGerman() const;
    CString GetStrRtfNormal() const;
    CString GetStrRtfGrandJean() const;
    CString GetStrRtfGerman() const;
    int SetStringNormal(const CString& text);
    int SetStringGrandJean(const CString& text);
    int SetStringGerman(const CString& text);
    int SetRtfNormal(const CString& text);
    int SetRtfGrandJean(const CString& text);
    int SetRtfGerman(const CString& text);
    CString GetRtfGroup(short layout) const;

    UINT m_keys = 0;
    CTime32 m_time;
    UINT m_elapsed = 0;
};

static_assert(sizeof(CStroke) == 12, "CStroke is held as three 4-byte fields");
