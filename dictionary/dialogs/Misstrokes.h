#pragma once
// Misstroke variants: every outline made from an entry's outline by toggling a non-empty set of
// the keys given as shadows (keys hit by mistake) or drops (keys missed), stroke by stroke.
#include "steno/Steno.h"

#include <functional>

namespace wordhoard {

// More shadow keys than this are refused before anything is generated (2^16 - 1 variants).
constexpr int kMaxShadowKeys = 16;

// The number of keys set in the shadow strokes that take part (see GenerateMisstrokes).
int CountShadowKeys(const CSteno& outline, const CSteno& shadows, BOOL bExtend);

// Hands the display text of each variant to add, in the order of a depth-first walk that
// toggles the shadow keys stroke by stroke in steno order (# S- T- K- P- W- H- R- A O * E U -F
// -R -P -B -L -G -T -S -D -Z); each set of toggled keys is reached once. With bExtend the
// outline is first lengthened with empty strokes to the shadows' count; without it only the
// positions the outline has take part. FALSE, and nothing generated, with more than
// kMaxShadowKeys keys.
BOOL GenerateMisstrokes(const CSteno& outline, const CSteno& shadows, short nLayout, BOOL bExtend,
                        const std::function<void(const CString&)>& add);

// The message shown when the shadows hold too many keys.
CString TooManyShadowKeysMessage(int nKeys);

}  // namespace wordhoard
