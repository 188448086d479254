#pragma once
// Lessons written from plain paragraphs, for the first-run sample, the tests and the gallery:
// each word becomes one translation with its outline in the steno shape (StenoShapeOf), its
// strokes on both stroke tracks, stamped one after another from a start time.
#include "afx.h"

#include <vector>

struct SampleLessonOptions
{
    LONG nStartTime = 1700000000;   // the first stroke's time stamp
    UINT nStrokeMilliseconds = 600; // between strokes
};

// Writes a lesson file of the paragraphs at the path (replacing it as a whole); FALSE when it
// could not be written.
BOOL WriteSampleLesson(const CString& strPath, const std::vector<CString>& paragraphs,
                       const SampleLessonOptions& options = SampleLessonOptions());

// The paragraphs of the first-run sample lesson.
std::vector<CString> SampleLessonParagraphs();
