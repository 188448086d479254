#pragma once
// The misstroke variants of an outline for rapid building: every outline reached by toggling a
// non-empty set of the keys written in the misstroke fields (a key the outline's stroke holds is
// dropped, any other is added as a shadow).
#include "steno/Steno.h"

#include <functional>

// The most keys the misstroke fields may hold together: 2^16 - 1 variants are listed well
// within a second; each further key doubles the list.
constexpr int kMisstrokeMaxKeys = 16;

// Hands each variant's display form to add, once, in the order of a depth-first walk that
// toggles the keys of misstroke stroke i in stroke i of the outline, position by position and,
// within a stroke, in steno order from the number bar to -Z (the mark key is never toggled).
// Positions past the shorter of the two outlines are ignored. A set of toggled keys is walked
// once: reached again, it would only repeat lines already given. Returns the number of
// variants, or -1 (and nothing is given) when the fields hold more than kMisstrokeMaxKeys keys.
int GenerateMisstrokes(const CSteno& outline, const CSteno& misstrokes, short layout,
                       const std::function<void(const CString&)>& add);

// The number of keys GenerateMisstrokes would toggle.
int CountMisstrokeKeys(const CSteno& outline, const CSteno& misstrokes);
