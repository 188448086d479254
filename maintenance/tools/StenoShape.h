#pragma once
// Outlines in the steno shape made from the letters of English words, for sample and benchmark
// dictionaries: each word (or syllable of a longer word) becomes one stroke whose left-bank keys
// come from its first consonants, its vowel keys from its vowels and its right-bank keys from
// its last consonants. A plausible outline, not a theory's.
#include "afx.h"

// The outline text of a word or phrase ("KAT", "TKOG/-S", "WHAT/TKPWAPB"), strokes joined by "/".
CString StenoShapeOf(const CString& strEnglish);
