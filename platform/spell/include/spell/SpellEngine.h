#pragma once
// The spelling engine: sessions, lexicons, word checks and suggestions.
//
// The main lexicon is a hunspell dictionary (by default Debian's en_US). Further lexicons are
// text files of our own, one entry a line: the word, a tab, the action letter and, for the
// change actions, a tab and the other word. Text passes in Windows-1252 bytes.
//
// All calls are safe from any thread; state is process-wide. Negative results are errors.

#include <cstdint>

typedef std::int16_t SSCE_S16;
typedef std::int32_t SSCE_S32;
typedef std::uint32_t SSCE_U32;
typedef char SSCE_CHAR;

// Error codes (negative results).
constexpr SSCE_S16 SSCE_TOO_MANY_SESSIONS_ERR = -1;
constexpr SSCE_S16 SSCE_BAD_SESSION_ID_ERR = -2;
constexpr SSCE_S16 SSCE_INVALID_ARG_ERR = -3;
constexpr SSCE_S16 SSCE_FILE_NOT_FOUND_ERR = -4;
constexpr SSCE_S16 SSCE_TOO_MANY_LEXICONS_ERR = -5;
constexpr SSCE_S16 SSCE_BAD_LEX_ID_ERR = -6;
constexpr SSCE_S16 SSCE_BUFFER_TOO_SMALL_ERR = -7;
constexpr SSCE_S16 SSCE_FILE_EXISTS_ERR = -8;
constexpr SSCE_S16 SSCE_FILE_READ_ERR = -9;
constexpr SSCE_S16 SSCE_FILE_WRITE_ERR = -10;
constexpr SSCE_S16 SSCE_LEX_FORMAT_ERR = -11;
constexpr SSCE_S16 SSCE_INVALID_WORD_ERR = -12;
constexpr SSCE_S16 SSCE_DUPLICATE_WORD_ERR = -13;
constexpr SSCE_S16 SSCE_WORD_NOT_FOUND_ERR = -14;
constexpr SSCE_S16 SSCE_MAIN_LEX_ERR = -15;

// Check results (bits).
constexpr SSCE_S16 SSCE_OK_RSLT = 0;
constexpr SSCE_S16 SSCE_MISSPELLED_WORD_RSLT = 0x01;
constexpr SSCE_S16 SSCE_AUTO_CHANGE_WORD_RSLT = 0x02;         // replacement holds the change
constexpr SSCE_S16 SSCE_CONDITIONALLY_CHANGE_WORD_RSLT = 0x04; // replacement holds the proposal
constexpr SSCE_S16 SSCE_UNCAPPED_WORD_RSLT = 0x08;            // known only with other capitals
constexpr SSCE_S16 SSCE_EXCLUDED_WORD_RSLT = 0x10;            // an exclude entry rejects it

// Session options (bits for SSCE_SetOption / SSCE_GetOption).
constexpr SSCE_U32 SSCE_IGNORE_CAPPED_WORD_OPT = 0x0001;
constexpr SSCE_U32 SSCE_IGNORE_MIXED_CASE_OPT = 0x0002;
constexpr SSCE_U32 SSCE_IGNORE_ALL_CAPS_WORD_OPT = 0x0008;
constexpr SSCE_U32 SSCE_IGNORE_MIXED_DIGITS_OPT = 0x0040;
constexpr SSCE_U32 SSCE_REPORT_DOUBLED_WORD_OPT = 0x0100;
constexpr SSCE_U32 SSCE_CASE_SENSITIVE_OPT = 0x0200;
constexpr SSCE_U32 SSCE_SPLIT_WORDS_OPT = 0x2000;
constexpr SSCE_U32 SSCE_PHONETIC_SUGGESTIONS_OPT = 0x4000;
constexpr SSCE_U32 SSCE_TYPOGRAPHICAL_SUGGESTIONS_OPT = 0x8000;

// Lexicon actions.
constexpr SSCE_S16 SSCE_AUTO_CHANGE_ACTION = 'a';          // change to the other word as stored
constexpr SSCE_S16 SSCE_AUTO_CHANGE_PRESERVE_CASE_ACTION = 'A'; // ... in the checked word's case
constexpr SSCE_S16 SSCE_CONDITIONAL_CHANGE_ACTION = 'c';
constexpr SSCE_S16 SSCE_CONDITIONAL_CHANGE_PRESERVE_CASE_ACTION = 'C';
constexpr SSCE_S16 SSCE_IGNORE_ACTION = 'i';
constexpr SSCE_S16 SSCE_EXCLUDE_ACTION = 'e';

constexpr SSCE_S16 SSCE_AMER_ENGLISH_LANG = 0x616D;
constexpr SSCE_S16 SSCE_TEXT_LEX_TYPE = 1;
constexpr int SSCE_MAX_WORD_LEN = 63;  // bytes of a lexicon word or other word
constexpr int SSCE_MAX_LEX_PER_SESSION = 32;

// Sessions. A session id is 0 or more.
SSCE_S16 SSCE_OpenSession();
SSCE_S16 SSCE_CloseSession(SSCE_S16 sid);

// A session option's state: SetOption answers the option's previous state (0 or 1).
SSCE_S32 SSCE_SetOption(SSCE_S16 sid, SSCE_U32 opt, SSCE_U32 val);
SSCE_S32 SSCE_GetOption(SSCE_S16 sid, SSCE_U32 opt);

// Process-wide switches; each setter answers the previous value.
SSCE_S16 SSCE_SetAutoCorrect(SSCE_S16 autoCorrect);
SSCE_S16 SSCE_GetAutoCorrect();
SSCE_S16 SSCE_SetMinSuggestDepth(SSCE_S16 depth);  // 0 fastest to 100 slowest
SSCE_S16 SSCE_GetMinSuggestDepth();

// Lexicon files opened with every new session, as a ";"-separated list of paths ("" for none).
SSCE_S16 SSCE_SetUserLexFiles(const SSCE_CHAR* fileList);
SSCE_S16 SSCE_SetMainLexFiles(const SSCE_CHAR* fileList);

// Lexicons. Open answers a lexicon id (0 or more) or SSCE_FILE_NOT_FOUND_ERR, SSCE_FILE_READ_ERR,
// SSCE_LEX_FORMAT_ERR ...; create makes a new empty file and refuses to replace an existing one.
SSCE_S16 SSCE_OpenLex(SSCE_S16 sid, const SSCE_CHAR* fileName, SSCE_S32 memBudget);
SSCE_S16 SSCE_CreateLex(SSCE_S16 sid, const SSCE_CHAR* fileName, SSCE_S16 lang);
SSCE_S16 SSCE_ClearLex(SSCE_S16 sid, SSCE_S16 lexId);
SSCE_S16 SSCE_CloseLex(SSCE_S16 sid, SSCE_S16 lexId);
// Changes are written to the lexicon's file at once; when that fails the change is undone.
SSCE_S16 SSCE_AddToLex(SSCE_S16 sid, SSCE_S16 lexId, const SSCE_CHAR* word, SSCE_S16 action,
                       const SSCE_CHAR* otherWord);
SSCE_S16 SSCE_DelFromLex(SSCE_S16 sid, SSCE_S16 lexId, const SSCE_CHAR* word);
// The entry's action letter when the lexicon holds the word (exact bytes), 0 when it does not;
// the other word goes to otherWord, cut to otherWordSz - 1 bytes and always terminated.
SSCE_S16 SSCE_FindLexWord(SSCE_S16 sid, SSCE_S16 lexId, const SSCE_CHAR* word,
                          SSCE_CHAR* otherWord, SSCE_S16 otherWordSz);
// The entries as "word\taction[\tother]", each ended by a zero byte; only whole entries are
// written. Answers the bytes written.
SSCE_S32 SSCE_GetLex(SSCE_S16 sid, SSCE_S16 lexId, SSCE_CHAR* lexBfr, SSCE_S32 lexBfrSz);
// The bytes SSCE_GetLex needs for the whole lexicon, its type and its language.
SSCE_S16 SSCE_GetLexInfo(SSCE_S16 sid, SSCE_S16 lexId, SSCE_S32* size, SSCE_S16* format,
                         SSCE_S16* lang);

// Checks one word: result bits (SSCE_*_RSLT) or an error. A replacement (auto or conditional
// change, the capitalised form) goes to replWord, cut to replWordSz - 1 bytes and terminated.
SSCE_S16 SSCE_CheckWord(SSCE_S16 sid, const SSCE_CHAR* word, SSCE_CHAR* replWord,
                        SSCE_S16 replWordSz);
// Suggestions for a word, best first: each ended by a zero byte in suggBfr, with its score
// (1 to 100) in scores. Only whole suggestions are written. Answers how many were written.
SSCE_S16 SSCE_Suggest(SSCE_S16 sid, const SSCE_CHAR* word, SSCE_S16 depth, SSCE_CHAR* suggBfr,
                      SSCE_S32 suggBfrSz, SSCE_S16* scores, SSCE_S16 scoreSz);

// The hunspell dictionary used as main lexicon by sessions opened from now on (paths of the
// .aff and .dic files). The default is the system's en_US dictionary.
void TessSpellSetMainDictionary(const char* affPath, const char* dicPath);
// Back to the system's en_US dictionary.
void TessSpellResetMainDictionary();
