/*
 * Packs on/off marks for a translation into one 16-bit word that can be stored and passed by
 * value. The named getters and setters all go through Get and Set, which test or change one mask
 * and leave the other bits alone. Add and Remove combine whole words, while GetUShort and
 * GetSigned give the raw word out.
 */
#pragma once
// Flags that travel with a dictionary entry and every translated stroke, stored as one 16-bit
// word. Bits 0-5 carry no flag and are kept unchanged.
#include "afx.h"

class CTranFlags {
public:
    CTranFlags() = default;
    CTranFlags(unsigned short flags) : m_flags(flags) {}  // NOLINT: implicit by design
    CTranFlags(const CTranFlags&) = default;
    CTranFlags(CTranFlags&&) = default;
    CTranFlags& operator=(const CTranFlags&) = default;
    CTranFlags& operator=(CTranFlags&&) = default;
    CTranFlags& operator=(unsigned short flags) { m_flags = flags; return *this; }

    // Compares the whole word, so a difference in the marked or last-selected bit, or in bits 0-5,
    // makes two values unequal.
    bool operator==(const CTranFlags& o) const { return m_flags == o.m_flags; }

    // These values are the stored bit positions; changing one would give existing data another
    // meaning.
    enum : unsigned short {
        flagLastSelected = 0x0040,
        flagMarked = 0x0080,
        flagProperName = 0x0100,
        flagOrEnding = 0x0200,
        flagDoubleLast = 0x0400,
        flagAttachNumbers = 0x0800,
        flagAttachLetters = 0x1000,
        flagCapitalizeNext = 0x2000,
        flagPrefix = 0x4000,
        flagSuffix = 0x8000,
    };

    int GetLastSelected() const { return Get(flagLastSelected); }
    void SetLastSelected(int on) { Set(flagLastSelected, on); }
    int GetMarked() const { return Get(flagMarked); }
    void SetMarked(int on) { Set(flagMarked, on); }
    int GetProperName() const { return Get(flagProperName); }
    void SetProperName(int on) { Set(flagProperName, on); }
    int GetOrEnding() const { return Get(flagOrEnding); }
    void SetOrEnding(int on) { Set(flagOrEnding, on); }
    int GetDoubleLast() const { return Get(flagDoubleLast); }
    void SetDoubleLast(int on) { Set(flagDoubleLast, on); }
    int GetAttachNumbers() const { return Get(flagAttachNumbers); }
    void SetAttachNumbers(int on) { Set(flagAttachNumbers, on); }
    int GetAttachLetters() const { return Get(flagAttachLetters); }
    void SetAttachLetters(int on) { Set(flagAttachLetters, on); }
    int GetCapitalizeNext() const { return Get(flagCapitalizeNext); }
    void SetCapitalizeNext(int on) { Set(flagCapitalizeNext, on); }
    int GetPrefix() const { return Get(flagPrefix); }
    void SetPrefix(int on) { Set(flagPrefix, on); }
    int GetSuffix() const { return Get(flagSuffix); }
    void SetSuffix(int on) { Set(flagSuffix, on); }

    void Add(CTranFlags flags) { m_flags = static_cast<unsigned short>(m_flags | flags.m_flags); }
    // Clears just the bits set in the argument: 0xC000 without 0x4000 leaves 0x8000.
    void Remove(CTranFlags flags) { m_flags = static_cast<unsigned short>(m_flags & ~flags.m_flags); }
    // Bits 0-5 are cleared here too, unlike in the single setters.
    void Clear() { m_flags = 0; }
    // Tests all 16 bits, so a word with only one of bits 0-5 set is not empty.
    BOOL IsEmpty() const { return m_flags == 0; }

    unsigned short GetUShort() const { return m_flags; }
    // Sign-extended: a set suffix bit gives a negative value.
    int GetSigned() const { return static_cast<short>(m_flags); }

    // Two-character codes of the set flags: "P ", "S ", "C ", "L ", "N ", "D ", "Or", "Pr".
    CString GetStrDisplay() const;

protected:
    // Answers 1 or 0, never the mask value. A mask of several bits counts as set only when all of
    // them are.
    int Get(unsigned short mask) const { return (m_flags & mask) == mask; }
    void Set(unsigned short mask, int on) {
        // Any nonzero value switches the bits on. The operators work in int, hence the cast back
        // to 16 bits.
        m_flags = static_cast<unsigned short>(on ? (m_flags | mask) : (m_flags & ~mask));
    }

private:
    unsigned short m_flags = 0;
};

// A further data member or a virtual function would enlarge the class and break the stored layout;
// this stops the build instead.
static_assert(sizeof(CTranFlags) == 2, "CTranFlags is stored as 16 bits");
