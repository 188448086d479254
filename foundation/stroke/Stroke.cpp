/*
 * Splits a stroke into left and right keys, tests it for asterisk, consonants and vowels, and
 * counts the keys of each bank, all by masking the key word. The methods that take a layout pass
 * on to a Normal or GrandJean version; German takes the Normal path except in HasRightConsonant.
 * One bit can mean different keys in different layouts, so the masks differ between versions. The
 * bank tests rest on two counting helpers that can also rule a stroke out.
 */
#include "stroke/Stroke.h"

#include <bit>

namespace {

constexpr UINT kByte0 = 0x000000FFu;
constexpr UINT kByte1 = 0x0000FF00u;
constexpr UINT kByte2 = 0x00FF0000u;
constexpr UINT kHighByte = 0xFF000000u;
// Bits 6 and 7, the number bar and the mark, are inside kByte0, so they count as left consonants.
constexpr UINT kLeftConsonants = kByte0 | (1u << 15);        // bits 0-7 and R-
constexpr UINT kRightConsonants = kByte2 | 0x0300u;         // bits 8, 9 and 16-23
constexpr UINT kVowelsNormal = 0x6C00u;                      // A O E U
constexpr UINT kVowelsGrandJean = 0x00C00700u;               // bits 8, 9, 10, 22, 23
constexpr UINT kShortVowelsGrandJean = 0x00C00300u;          // bits 8, 9, 22, 23

}  // namespace

CStroke::CStroke(const unsigned char* pBytes) {
    // Each byte is widened to UINT before the shift, since 0x80 or more shifted by 24 would not
    // fit an int. Bytes 01 80 02 00 give 0x00028001: H-, R- and -D.
    m_keys = static_cast<UINT>(pBytes[0]) | (static_cast<UINT>(pBytes[1]) << 8) |
             (static_cast<UINT>(pBytes[2]) << 16) | (static_cast<UINT>(pBytes[3]) << 24);
}

int CStroke::CountBits(UINT mask) const { return std::popcount(m_keys & mask); }

// --- Parts of a stroke ---------------------------------------------------------------------

void CStroke::GetBeginning(CStroke& result, short layout) const {
    if (IsGrandJean(layout))
        GetBeginningGrandJean(result);
    else
        GetBeginningNormal(result);
}

void CStroke::GetEnding(CStroke& result, short layout) const {
    if (IsGrandJean(layout))
        GetEndingGrandJean(result);
    else
        GetEndingNormal(result);
}

void CStroke::GetBeginningNormal(CStroke& result) const {
    // Bits 24-31 of result stay, and so do its time fields. This mask and the one in
    // GetEndingNormal cover each of the 24 key bits once: H-, A and -D (0x00024001) split into
    // 0x000001 and 0x024000, the vowel going to the ending.
    result.m_keys = (result.m_keys & kHighByte) | (m_keys & (kByte0 | 0x8000u));
}

void CStroke::GetBeginningGrandJean(CStroke& result) const {
    // Bits 11-14 belong to the beginning here, while the Normal split gives them to the ending;
    // the mask in GetEndingGrandJean must stay the complement within the key bits.
    result.m_keys = (result.m_keys & kHighByte) | (m_keys & (kByte0 | 0xF800u));
}

void CStroke::GetEndingNormal(CStroke& result) const {
    result.m_keys = (result.m_keys & kHighByte) | (m_keys & (0x7F00u | kByte2));
}

void CStroke::GetEndingGrandJean(CStroke& result) const {
    result.m_keys = (result.m_keys & kHighByte) | (m_keys & (0x0700u | kByte2));
}

// --- Tests ---------------------------------------------------------------------------------

int CStroke::HasAsterisk(short layout) const {
    return IsGrandJean(layout) ? HasAsteriskGrandJean() : HasAsteriskNormal();
}
int CStroke::HasAsteriskNormal() const { return Bit(12); }
int CStroke::HasAsteriskGrandJean() const { return Bit(15); }

int CStroke::HasLeftConsonant(short layout) const {
    return IsGrandJean(layout) ? HasLeftConsonantGrandJean() : HasLeftConsonantNormal();
}
int CStroke::HasLeftConsonantNormal() const { return (m_keys & kLeftConsonants) != 0; }
int CStroke::HasLeftConsonantGrandJean() const { return (m_keys & (kByte0 | 0xF800u)) != 0; }

int CStroke::HasRightConsonant(short layout) const {
    if (IsGrandJean(layout)) return HasRightConsonantGrandJean();
    if (IsGerman(layout)) return HasRightConsonantGerman();
    return HasRightConsonantNormal();
}
int CStroke::HasRightConsonantNormal() const { return (m_keys & kRightConsonants) != 0; }
// -T alone does not count as a right consonant in German; with another right consonant the result
// is still 1.
int CStroke::HasRightConsonantGerman() const { return (m_keys & (kRightConsonants & ~(1u << 19))) != 0; }
// Bits 16-21 only, because 8, 9, 22 and 23 are vowels in this layout.
int CStroke::HasRightConsonantGrandJean() const { return (m_keys & 0x003F0000u) != 0; }

int CStroke::HasShortVowel(short layout) const {
    return IsGrandJean(layout) ? HasShortVowelGrandJean() : HasShortVowelNormal();
}
int CStroke::HasShortVowelNormal() const {
    const int a = GetA(), o = GetO(), e = GetE(), u = GetU();
    // One vowel alone is short, and so is the pair E and U; A with O, or A with E and U, is not.
    return a + o + e + u == 1 || (e && u && !a && !o);
}
// Bit 10 is not looked at: with bit 8 it still gives a short vowel, while alone it gives none and
// so counts as long.
int CStroke::HasShortVowelGrandJean() const { return CountBits(kShortVowelsGrandJean) == 1; }

int CStroke::HasLongVowel(short layout) const {
    return IsGrandJean(layout) ? HasLongVowelGrandJean() : HasLongVowelNormal();
}
int CStroke::HasLongVowelNormal() const { return (m_keys & kVowelsNormal) != 0 && !HasShortVowelNormal(); }
int CStroke::HasLongVowelGrandJean() const {
    return (m_keys & kVowelsGrandJean) != 0 && !HasShortVowelGrandJean();
}

// --- Counts --------------------------------------------------------------------------------

int CStroke::GetLeftCount(short layout, int vowels) const {
    return IsGrandJean(layout) ? GetLeftCountGrandJean(vowels) : GetLeftCountNormal(vowels);
}
int CStroke::GetLeftCountNormal(int vowels) const {
    return CountBits(kLeftConsonants) + (vowels ? GetA() + GetO() : 0);
}
int CStroke::GetLeftCountGrandJean(int vowels) const { return GetLeftCountNormal(vowels) + Bit(12); }

int CStroke::GetRightCount(short layout, int vowels) const {
    return IsGrandJean(layout) ? GetRightCountGrandJean(vowels) : GetRightCountNormal(vowels);
}
int CStroke::GetRightCountNormal(int vowels) const {
    return CountBits(kRightConsonants) + (vowels ? GetU() + GetE() : 0);
}
int CStroke::GetRightCountGrandJean(int vowels) const {
    return CountBits(kRightConsonants) + (vowels ? GetU() : 0);
}

// --- Bank tests ----------------------------------------------------------------------------

int CStroke::BankLeftCount(bool grandJean, int vowelsAllowed) const {
    int count = CountBits(kLeftConsonants);
    for (const int bit : {14, 13}) {  // A, O
        if (!Bit(bit)) continue;
        if (!vowelsAllowed) return -1;
        ++count;
    }
    if (Bit(12)) {
        // In the Normal layout bit 12 is the asterisk and rules the stroke out; in GrandJean it
        // adds one even when vowels are not allowed.
        if (!grandJean) return -1;
        ++count;
    }
    return count;
}

int CStroke::BankRightCount(bool grandJean, int vowelsAllowed) const {
    int count = CountBits(kRightConsonants);
    if (!grandJean && GetE()) {
        if (!vowelsAllowed) return -1;
        ++count;
    }
    if (GetU()) {
        if (!vowelsAllowed) return -1;
        ++count;
    }
    return count;
}

int CStroke::IsLeftBank(short layout, int vowelsAllowed, int minimum) const {
    return IsGrandJean(layout) ? IsLeftBankGrandJean(vowelsAllowed, minimum)
                               : IsLeftBankNormal(vowelsAllowed, minimum);
}
int CStroke::IsLeftBankNormal(int vowelsAllowed, int minimum) const {
    // Refuses right consonants, E and U (bits 8-11 and 16-23) outright; A, O and bit 12 are left
    // to BankLeftCount.
    if (m_keys & (0x0F00u | kByte2)) return 0;
    const int count = BankLeftCount(false, vowelsAllowed);
    // The test for >= 0 keeps a ruled-out -1 from passing a negative minimum. With minimum 0 a
    // stroke without keys passes.
    return count >= 0 && count >= minimum;
}
int CStroke::IsLeftBankGrandJean(int vowelsAllowed, int minimum) const {
    if (m_keys & (0x0F00u | kByte2)) return 0;
    const int count = BankLeftCount(true, vowelsAllowed);
    return count >= 0 && count >= minimum;
}

int CStroke::IsRightBank(short layout, int vowelsAllowed, int minimum) const {
    return IsGrandJean(layout) ? IsRightBankGrandJean(vowelsAllowed, minimum)
                               : IsRightBankNormal(vowelsAllowed, minimum);
}
int CStroke::IsRightBankNormal(int vowelsAllowed, int minimum) const {
    // Bits 12-15 refuse the asterisk, O, A and R-, which BankRightCount does not look at.
    if (m_keys & (kByte0 | 0xF000u)) return 0;
    const int count = BankRightCount(false, vowelsAllowed);
    return count >= 0 && count >= minimum;
}
int CStroke::IsRightBankGrandJean(int vowelsAllowed, int minimum) const {
    if (m_keys & (kByte0 | 0xF000u)) return 0;
    const int count = BankRightCount(true, vowelsAllowed);
    return count >= 0 && count >= minimum;
}

int CStroke::IsBothBanks(short layout, int vowelsAllowed, int leftMinimum, int rightMinimum) const {
    return IsGrandJean(layout) ? IsBothBanksGrandJean(vowelsAllowed, leftMinimum, rightMinimum)
                               : IsBothBanksNormal(vowelsAllowed, leftMinimum, rightMinimum);
}
int CStroke::IsBothBanksNormal(int vowelsAllowed, int leftMinimum, int rightMinimum) const {
    // No mask comes first, as keys of both sides may be down. The asterisk is caught by the left
    // count alone: S- with -T gives 1 and 1, but adding the asterisk makes left -1 and the result
    // 0.
    const int left = BankLeftCount(false, vowelsAllowed);
    const int right = BankRightCount(false, vowelsAllowed);
    return left >= 0 && right >= 0 && left >= leftMinimum && right >= rightMinimum;
}
int CStroke::IsBothBanksGrandJean(int vowelsAllowed, int leftMinimum, int rightMinimum) const {
    const int left = BankLeftCount(true, vowelsAllowed);
    const int right = BankRightCount(true, vowelsAllowed);
    return left >= 0 && right >= 0 && left >= leftMinimum && right >= rightMinimum;
}
