#pragma once
// One steno stroke: the keys pressed together (24 key bits of a 32-bit key word), when the
// stroke arrived and how long after the previous one. A plain value, copied everywhere.
//
// Layout codes: 1 GrandJean, 2 German, every other value Normal.
#include "afx.h"
#include "time/Time32.h"

class CStroke {
public:
    enum Layout : short { layoutNormal = 0, layoutGrandJean = 1, layoutGerman = 2 };

    CStroke() = default;
    CStroke(const CStroke&) = default;
    CStroke& operator=(const CStroke&) = default;
    // The first four bytes are the key word as stored (byte 0 = bits 0-7).
    explicit CStroke(const unsigned char* pBytes);
    // Parses steno text with SetString.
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

    UINT m_keys = 0;
    CTime32 m_time;
    UINT m_elapsed = 0;
};

static_assert(sizeof(CStroke) == 12, "CStroke is held as three 4-byte fields");
