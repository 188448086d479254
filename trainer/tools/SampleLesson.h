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
    // When given: where each word (in reading order) starts in the lesson's audio and how long
    // it is spoken, in ms; a word's strokes share its time evenly. Otherwise the strokes come
    // nStrokeMilliseconds apart. Either way a stroke's elapsed time is the running time of the
    // dictation at that stroke.
    std::vector<UINT> wordStartMs;
    std::vector<UINT> wordLengthMs;
    // Paragraphs broken into lines of the page's width, as a transcript's are; false writes each
    // paragraph as one line however long (as lessons written by earlier versions are).
    bool bLinesAtPageWidth = true;
};

// The words of the paragraphs in reading order, as the lesson holds them.
std::vector<CString> SampleLessonWords(const std::vector<CString>& paragraphs);

// Speaks the paragraphs word by word with espeak-ng into a 16-bit mono WAV file at strWavPath
// (a short pause between words, a longer one between paragraphs) and gives where each word
// starts and how long it sounds. FALSE, with the reason, when espeak-ng cannot be run or the
// file cannot be written.
BOOL SpeakSampleLesson(const CString& strWavPath, const std::vector<CString>& paragraphs,
                       SampleLessonOptions& options, CString& strError);

// Writes a lesson file of the paragraphs at the path (replacing it as a whole); FALSE when it
// could not be written.
BOOL WriteSampleLesson(const CString& strPath, const std::vector<CString>& paragraphs,
                       const SampleLessonOptions& options = SampleLessonOptions());

// The paragraphs of the first-run sample lesson.
std::vector<CString> SampleLessonParagraphs();
