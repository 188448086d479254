// The catalogue tables. Names and keywords are stored in translations and command files as
// they stand (the punctuation keys' "Punctation" spelling included).
#include "Commands.h"

// Each row holds a display name, a command code, a keyword and a last number. The code is not the
// row's position: Run Macro stands at index 4 with code 12, and Resolve Last Conflict at index 19
// with code 4. Codes run from 0 to 127 without 48 and 110, which makes the 126 rows. The last
// number is 0 except for codes 118 to 126, where it is the code plus 552, from 670 to 678. Command
// files keep the code in their "Command" field, so a changed code would give existing strokes
// another command.
const CCommandStruct CCommands::m_pCommands[126] = {
    {"Key Press", 0, "KEYPRESS", 0},
    {"Key Stick", 1, "KEYSTICK", 0},
    {"Key Toggle", 2, "KEYTOGGLE", 0},
    {"Dump", 3, "DUMP", 0},
    {"Run Macro", 12, "MACRORUN", 0},
    {"Open Dictionary", 5, "EDITDICTIONARY", 0},
    {"Edit Commands", 6, "EDITCOMMANDS", 0},
    {"CIC Transmit Toggle", 7, "TOGGLECICTRANSMIT", 0},
    {"Command Mode Toggle", 8, "TOGGLECOMMANDMODE", 0},
    {"Command Mode Stick", 9, "STICKCOMMANDMODE", 0},
    {"Delete Stroke", 10, "DELETE", 0},
    {"Quick Dictionary Entry", 11, "QUICKDICTENTRY", 0},
    {"Record Macro", 13, "MACRORECORD", 0},
    {"Dictionary On", 14, "DICTIONARYON", 0},
    {"Dictionary Off", 15, "DICTIONARYOFF", 0},
    {"Dictionary Toggle", 16, "DICTIONARYTOGGLE", 0},
    {"Stitch Word", 17, "STITCHWORD", 0},
    {"Cap First Letter", 18, "CAPWORD", 0},
    {"Caps Lock", 19, "CAPALL", 0},
    {"Resolve Last Conflict", 4, "RESOLVELASTCONFLICT", 0},
    {"Use Theory", 20, "USETHEORY", 0},
    {"Hyphenate Previous", 21, "HYPHENATE", 0},
    {"Delete Space", 22, "DELETESPACE", 0},
    {"Parenthesis Toggle", 23, "TOGGLEPAREN", 0},
    {"Quote Toggle", 24, "TOGGLEQUOTE", 0},
    {"Single Quote Toggle", 25, "TOGGLESINGLEQUOTE", 0},
    {"Scroll Screen Toggle", 26, "TOGGLESCROLLSCREEN", 0},
    {"Tonelock Pause Play", 27, "TONELOCKPAUSEPLAY", 0},
    {"Tonelock Play/Stop", 28, "TONELOCKPLAY", 0},
    {"Tonelock Record/Stop", 29, "TONELOCKRECORD", 0},
    {"Tonelock Stop Play", 30, "TONELOCKSTOPPLAY", 0},
    {"Tonelock Pause Record", 69, "TONELOCKPAUSERECORD", 0},
    {"Tonelock Stop Record", 70, "TONELOCKSTOPRECORD", 0},
    {"Make Time", 31, "TIME", 0},
    {"Make Date", 32, "DATE", 0},
    {"Make Dollar", 33, "DOLLAR", 0},
    {"Toggle Comma in Number", 34, "TOGGLECOMMAINNUMBER", 0},
    {"Go To Last Untranslate", 35, "LASTUNTRANSLATE", 0},
    {"Define Last Untranslate", 36, "DEFINEUNTRANSLATE", 0},
    {"Make Cents", 37, "CENT", 0},
    {"Save", 38, "SAVE", 0},
    {"Toggle Last Q or A", 39, "TOGGLELASTQORA", 0},
    {"Toggle Answer/Witness", 40, "TOGGLEANSWERWITNESS", 0},
    {"Toggle Apostrophe", 41, "TOGGLEAPOSTROPHE", 0},
    {"Caption Style", 42, "CAPTIONSTYLE", 0},
    {"Caption Stock", 43, "CAPTIONSTOCK", 0},
    {"Caption Mode", 44, "CAPTIONMODE", 0},
    {"Caption Blank Video", 45, "CAPTIONBLANKVIDEO", 0},
    {"Delete Last Untranslate", 46, "DELETEUNTRANSLATE", 0},
    {"Go To Last Bookmark", 47, "LASTBOOKMARK", 0},
    {"Search and Replace", 49, "SEARCHREPLACE", 0},
    {"Search", 50, "SEARCH", 0},
    {"Replace Last Untranslate", 51, "REPLACEUNTRANSLATE", 0},
    {"Toggle Alternate Words", 52, "TOGGLEALTWORDS", 0},
    {"Transpose Words", 53, "TRANSPOSE", 0},
    {"Insert Page Break", 54, "PAGEBREAK", 0},
    {"Repeat Last Search", 55, "REPEATSEARCHREPLACE", 0},
    {"ESC & Exit Cmd Mode", 56, "ESCLEAVECOMMAND", 0},
    {"ENTER & Exit Cmd Mode", 57, "ENTERLEAVECOMMAND", 0},
    {"Dialog Translation", 58, "DIALOGTRANSLATE", 0},
    {"Make SS Number", 59, "SSNUMBER", 0},
    {"Make Phone Number", 60, "PHONENUMBER", 0},
    {"Search and Delete", 61, "SEARCHDELETE", 0},
    {"Interrupted Question", 62, "INTERRUPTEDQ", 0},
    {"Edit Last Untranslate", 63, "EDITUNTRANSLATE", 0},
    {"Delete Last Word", 65, "DELETEWORD", 0},
    {"Delete Last Character", 64, "DELETECHARACTER", 0},
    {"Expand Quotes", 66, "EXPANDQUOTES", 0},
    {"Auto Audio Options", 67, "AUTOAUDIO", 0},
    {"Keyboard Command", 68, "KBDCOMMAND", 0},
    {"Make Case Number", 71, "MAKECASE", 0},
    {"Continuation Paragraph", 72, "CONTPARAGRAPH", 0},
    {"Delete False Start", 73, "DELETEFALSESTART", 0},
    {"Untranslate to Paragraph", 74, "UNTRANTOPARAGRAPH", 0},
    {"Caption Transmit Toggle", 75, "TOGGLECAPTTRANSMIT", 0},
    {"Add Dictionary Entry", 76, "ADDDICTENTRY", 0},
    {"Key Press Ctrl + Key", 77, "KEYPRESSCTRLPLUS", 0},
    {"Key Press Alt + Key", 78, "KEYPRESSALTPLUS", 0},
    {"Key Press Shift + Key", 79, "KEYPRESSSHIFTPLUS", 0},
    {"New Session", 80, "NEWSESSION", 0},
    {"Doc Sync Toggle", 81, "DOCSYNCTOGGLE", 0},
    {"Doc Sync Resend", 82, "DOCSYNCRESEND", 0},
    {"Make Year", 83, "MAKEYEAR", 0},
    {"Null", 84, "NULL", 0},
    {"Double Last Letter", 85, "DOUBLELASTLETTER", 0},
    {"Steno Outlines", 86, "STENOOUTLINES", 0},
    {"Minimize/Restore", 87, "MINMAX", 0},
    {"Toggle Letter Format", 88, "ABCFORMAT", 0},
    {"Go To Last Q", 89, "GOTOLASTQ", 0},
    {"Go To Last A", 90, "GOTOLASTA", 0},
    {"Go To Last C", 91, "GOTOLASTC", 0},
    {"Suggest Briefs Toggle", 92, "SUGGESTBRIEF", 0},
    {"Punctuation to Dash", 93, "PUNCTODASH", 0},
    {"Seating Chart Show/Hide", 94, "SEATINGCHART", 0},
    {"Go To Previous Q", 95, "GOTOPREVQ", 0},
    {"Go To Previous A", 96, "GOTOPREVA", 0},
    {"Go To Previous C", 97, "GOTOPREVC", 0},
    {"Define Brief", 98, "DEFINEBRIEF", 0},
    {"Define Brief Delimited", 99, "DEFINEBRIEFDELIM", 0},
    {"Define Last 1 Stroke", 100, "DEFINELASTSTROKE", 0},
    {"Define Last 2 Strokes", 101, "DEFINELAST2STROKES", 0},
    {"Define Last 3 Strokes", 102, "DEFINELAST3STROKES", 0},
    {"Define Last 4 Strokes", 103, "DEFINELAST4STROKES", 0},
    {"Timer Start", 104, "TIMERSTART", 0},
    {"Timer Pause", 105, "TIMERPAUSE", 0},
    {"Timer Reset", 106, "TIMERRESET", 0},
    {"Timer Show All", 107, "TIMERSHOWALL", 0},
    {"Timer Reset All", 108, "TIMERRESETALL", 0},
    {"Z Define", 109, "ZDEFINE", 0},
    {"Z Define 2 Words", 111, "ZDEFINE2", 0},
    {"Z Define 3 Words", 112, "ZDEFINE3", 0},
    {"Quote Last Word", 113, "QUOTELASTWORD", 0},
    {"Toggle Arabic/Text", 114, "TOGGLEARABIC", 0},
    {"Uncap Previous Word", 115, "UNCAPPREV", 0},
    {"Z Define 4 Words", 116, "ZDEFINE4", 0},
    {"Join Last Paragraphs", 117, "JOINPARAGRAPHS", 0},
    {"Bookmark Correction", 118, "BOOKMARKCORRECT", 670},
    {"Bookmark Delete Last", 119, "BOOKMARKDELETE", 671},
    {"Bookmark Alternate Word", 120, "BOOKMARKALTWORD", 672},
    {"Bookmark Delete Spaces", 121, "BOOKMARKDELSPACE", 673},
    {"Bookmark Cap First", 122, "BOOKMARKCAPFIRST", 674},
    {"Bookmark Hyphenate Prev", 123, "BOOKMARKHYPHENATE", 675},
    {"Bookmark Interrupted Q", 124, "BOOKMARKINTERRUPTQ", 676},
    {"Bookmark Delete Word", 125, "BOOKMARKDELWORD", 677},
    {"Define Last Conflict", 126, "DEFINELASTCONFLICT", 678},
    {"Remove Number Commas", 127, "REMOVENUMCOMMAS", 0},
};

// Values up to 145 are Windows virtual-key codes; for digits and capital letters these equal the
// ASCII codes, so "A" is 65. The 32 punctuation rows have no such code of their own and are
// numbered from 0x10001 to 0x10020, above the one-byte range of key codes, so the two groups
// cannot collide. The digit rows of the main keyboard use keywords such as NUM_0, distinct from
// NUMPAD0 on the keypad. The two brace rows repeat the full display name as keyword, while the
// other punctuation rows use the bare character.
const CCommandStruct CCommands::m_pKeypressParam[120] = {
    {"Left Click", 1, "LEFTCLICK", 0},
    {"Right Click", 2, "RIGHTCLICK", 0},
    {"Alt", 18, "ALT", 0},
    {"Back Space", 8, "BACKSPACE", 0},
    {"Caps Lock", 20, "CAPSLOCK", 0},
    {"Control", 17, "CTRL", 0},
    {"Arrow Down", 40, "ARROWDOWN", 0},
    {"Arrow Left", 37, "ARROWLEFT", 0},
    {"Arrow Right", 39, "ARROWRIGHT", 0},
    {"Arrow Up", 38, "ARROWUP", 0},
    {"Delete", 46, "DELETE", 0},
    {"End", 35, "END", 0},
    {"Enter", 13, "RETURN", 0},
    {"Esc", 27, "ESCAPE", 0},
    {"Home", 36, "HOME", 0},
    {"Insert", 45, "INSERT", 0},
    {"Num Lock", 144, "NUMLOCK", 0},
    {"Page Down", 34, "PAGEDOWN", 0},
    {"Page Up", 33, "PAGEUP", 0},
    {"Pause", 19, "PAUSE", 0},
    {"Print Screen", 44, "PRINTSCREEN", 0},
    {"Scroll Lock", 145, "SCROLLLOCK", 0},
    {"Shift", 16, "SHIFT", 0},
    {"Space", 32, "SPACE", 0},
    {"Tab", 9, "TAB", 0},
    {"0", 48, "NUM_0", 0},
    {"1", 49, "NUM_1", 0},
    {"2", 50, "NUM_2", 0},
    {"3", 51, "NUM_3", 0},
    {"4", 52, "NUM_4", 0},
    {"5", 53, "NUM_5", 0},
    {"6", 54, "NUM_6", 0},
    {"7", 55, "NUM_7", 0},
    {"8", 56, "NUM_8", 0},
    {"9", 57, "NUM_9", 0},
    {"Numpad 0", 96, "NUMPAD0", 0},
    {"Numpad 1", 97, "NUMPAD1", 0},
    {"Numpad 2", 98, "NUMPAD2", 0},
    {"Numpad 3", 99, "NUMPAD3", 0},
    {"Numpad 4", 100, "NUMPAD4", 0},
    {"Numpad 5", 101, "NUMPAD5", 0},
    {"Numpad 6", 102, "NUMPAD6", 0},
    {"Numpad 7", 103, "NUMPAD7", 0},
    {"Numpad 8", 104, "NUMPAD8", 0},
    {"Numpad 9", 105, "NUMPAD9", 0},
    {"Numpad *", 106, "MULTIPLY", 0},
    {"Numpad +", 107, "ADD", 0},
    {"Numpad -", 109, "SUBTRACT", 0},
    {"Numpad .", 110, "DECIMAL", 0},
    {"Numpad /", 111, "DIVIDE", 0},
    {"A", 65, "A", 0},
    {"B", 66, "B", 0},
    {"C", 67, "C", 0},
    {"D", 68, "D", 0},
    {"E", 69, "E", 0},
    {"F", 70, "F", 0},
    {"G", 71, "G", 0},
    {"H", 72, "H", 0},
    {"I", 73, "I", 0},
    {"J", 74, "J", 0},
    {"K", 75, "K", 0},
    {"L", 76, "L", 0},
    {"M", 77, "M", 0},
    {"N", 78, "N", 0},
    {"O", 79, "O", 0},
    {"P", 80, "P", 0},
    {"Q", 81, "Q", 0},
    {"R", 82, "R", 0},
    {"S", 83, "S", 0},
    {"T", 84, "T", 0},
    {"U", 85, "U", 0},
    {"V", 86, "V", 0},
    {"W", 87, "W", 0},
    {"X", 88, "X", 0},
    {"Y", 89, "Y", 0},
    {"Z", 90, "Z", 0},
    {"F1", 112, "F1", 0},
    {"F2", 113, "F2", 0},
    {"F3", 114, "F3", 0},
    {"F4", 115, "F4", 0},
    {"F5", 116, "F5", 0},
    {"F6", 117, "F6", 0},
    {"F7", 118, "F7", 0},
    {"F8", 119, "F8", 0},
    {"F9", 120, "F9", 0},
    {"F10", 121, "F10", 0},
    {"F11", 122, "F11", 0},
    {"F12", 123, "F12", 0},
    {"Punctation .", 0x10001, ".", 0},
    {"Punctation ?", 0x10002, "?", 0},
    {"Punctation !", 0x10003, "!", 0},
    {"Punctation :", 0x10004, ":", 0},
    {"Punctation ;", 0x10005, ";", 0},
    {"Punctation (", 0x10006, "(", 0},
    {"Punctation )", 0x10007, ")", 0},
    {"Punctation [", 0x10008, "[", 0},
    {"Punctation ]", 0x10009, "]", 0},
    {"Punctation {", 0x1000A, "Punctation {", 0},
    {"Punctation }", 0x1000B, "Punctation }", 0},
    {"Punctation '", 0x1000C, "'", 0},
    {"Punctation \"", 0x1000D, "\"", 0},
    {"Punctation \\", 0x1000E, "\\", 0},
    {"Punctation /", 0x1000F, "/", 0},
    {"Punctation @", 0x10010, "@", 0},
    {"Punctation #", 0x10011, "#", 0},
    {"Punctation $", 0x10012, "$", 0},
    {"Punctation %", 0x10013, "%", 0},
    {"Punctation ^", 0x10014, "^", 0},
    {"Punctation &", 0x10015, "&", 0},
    {"Punctation *", 0x10016, "*", 0},
    {"Punctation ,", 0x10017, ",", 0},
    {"Punctation <", 0x10018, "<", 0},
    {"Punctation >", 0x10019, ">", 0},
    {"Punctation |", 0x1001A, "|", 0},
    {"Punctation +", 0x1001B, "+", 0},
    {"Punctation =", 0x1001C, "=", 0},
    {"Punctation -", 0x1001D, "-", 0},
    {"Punctation _", 0x1001E, "_", 0},
    {"Punctation `", 0x1001F, "`", 0},
    {"Punctation ~", 0x10020, "~", 0},
};

// The three modifiers have the same virtual-key codes and keywords as in the key press table, but
// 17 is displayed as "Ctrl" here and as "Control" there. The keyword is therefore the steadier
// thing to compare.
const CCommandStruct CCommands::m_pKeytoggleParam[3] = {
    {"Alt", 18, "ALT", 0},
    {"Ctrl", 17, "CTRL", 0},
    {"Shift", 16, "SHIFT", 0},
};

// Dictionary values count from 0, so "Dictionary 10" has the value 9. List Current uses 1000, far
// outside that range. The second space in the one-digit names is part of the text and makes the
// ten dictionary names equally long.
const CCommandStruct CCommands::m_pQuickDictEntryParam[11] = {
    {"Dictionary  1", 0, "DICT1", 0},
    {"Dictionary  2", 1, "DICT2", 0},
    {"Dictionary  3", 2, "DICT3", 0},
    {"Dictionary  4", 3, "DICT4", 0},
    {"Dictionary  5", 4, "DICT5", 0},
    {"Dictionary  6", 5, "DICT6", 0},
    {"Dictionary  7", 6, "DICT7", 0},
    {"Dictionary  8", 7, "DICT8", 0},
    {"Dictionary  9", 8, "DICT9", 0},
    {"Dictionary 10", 9, "DICT10", 0},
    {"List Current", 1000, "LISTCURRENT", 0},
};

// The dictionary rows match those of the quick entry table. All comes before List Current although
// its value 1001 is the larger, so the rows are not in order of value.
const CCommandStruct CCommands::m_pDictOnOffParam[12] = {
    {"Dictionary  1", 0, "DICT1", 0},
    {"Dictionary  2", 1, "DICT2", 0},
    {"Dictionary  3", 2, "DICT3", 0},
    {"Dictionary  4", 3, "DICT4", 0},
    {"Dictionary  5", 4, "DICT5", 0},
    {"Dictionary  6", 5, "DICT6", 0},
    {"Dictionary  7", 6, "DICT7", 0},
    {"Dictionary  8", 7, "DICT8", 0},
    {"Dictionary  9", 8, "DICT9", 0},
    {"Dictionary 10", 9, "DICT10", 0},
    {"All", 1001, "ALLDICTS", 0},
    {"List Current", 1000, "LISTCURRENT", 0},
};

// The values 1002 to 1005 have the same meaning as in the format table. The capitalising choice is
// 1009, because 1006 to 1008 have other meanings in other tables.
const CCommandStruct CCommands::m_pStitchParam[5] = {
    {"On", 1002, "ON", 0},
    {"Off", 1003, "OFF", 0},
    {"Toggle", 1004, "TOGGLE", 0},
    {"Last Word", 1005, "LASTWORD", 0},
    {"Last Word + Cap", 1009, "LASTWORDCAP", 0},
};

// Differs from the stitch table in its last row, where 1006 limits the action to the last word.
// The bookmark table for capitals uses the same 1005 and 1006.
const CCommandStruct CCommands::m_pFormatParam[5] = {
    {"On", 1002, "ON", 0},
    {"Off", 1003, "OFF", 0},
    {"Toggle", 1004, "TOGGLE", 0},
    {"Last Word", 1005, "LASTWORD", 0},
    {"Last Word Only", 1006, "LASTWORDONLY", 0},
};

// The stored value is one less than the number shown: "Entry 1" is 0 and "Entry 5" is 4.
const CCommandStruct CCommands::m_pResolveParam[5] = {
    {"Entry 1", 0, "ENTRY1", 0},
    {"Entry 2", 1, "ENTRY2", 0},
    {"Entry 3", 2, "ENTRY3", 0},
    {"Entry 4", 3, "ENTRY4", 0},
    {"Entry 5", 4, "ENTRY5", 0},
};

// The plain switch values. On, Off and Toggle have the numbers 1002, 1003 and 1004 in each table
// that offers them, so code handling a switch can treat them alike.
const CCommandStruct CCommands::m_pOnOffToggleParam[3] = {
    {"On", 1002, "ON", 0},
    {"Off", 1003, "OFF", 0},
    {"Toggle", 1004, "TOGGLE", 0},
};

// The value counts from 0 while the name counts from 1, so "3rd Space" is 2.
const CCommandStruct CCommands::m_pSpaceParam[3] = {
    {"1st Space", 0, "FIRSTSPACE", 0},
    {"2nd Space", 1, "SECONDSPACE", 0},
    {"3rd Space", 2, "THIRDSPACE", 0},
};

// All is 0 with the keyword ALL here, but 1001 with ALLDICTS in the dictionary switch table. A
// value has a meaning only together with its table.
const CCommandStruct CCommands::m_pFlushParam[2] = {
    {"All", 0, "ALL", 0},
    {"Last Word", 1005, "LASTWORD", 0},
};

// Values and keywords of the ten dictionaries are those of the other dictionary tables, with
// shorter names padded by a leading space. The value 1000 means Setup here, not List Current.
const CCommandStruct CCommands::m_pOpenDictParam[11] = {
    {" 1", 0, "DICT1", 0},
    {" 2", 1, "DICT2", 0},
    {" 3", 2, "DICT3", 0},
    {" 4", 3, "DICT4", 0},
    {" 5", 4, "DICT5", 0},
    {" 6", 5, "DICT6", 0},
    {" 7", 6, "DICT7", 0},
    {" 8", 7, "DICT8", 0},
    {" 9", 8, "DICT9", 0},
    {"10", 9, "DICT10", 0},
    {"Setup", 1000, "SETUP", 0},
};

// The value 0 is displayed as "One Stroke" but has the keyword LASTSTROKE. The value 1000 has a
// third meaning here, the last paragraph.
const CCommandStruct CCommands::m_pDeleteStrokeParam[2] = {
    {"One Stroke", 0, "LASTSTROKE", 0},
    {"Last Paragraph", 1000, "LASTPARAGRAPH", 0},
};

// Style numbers are stored from 0, so STYLE10 has the value 9. The leading space lines the
// one-digit names up with "10".
const CCommandStruct CCommands::m_pCaptionStyleParam[10] = {
    {" 1", 0, "STYLE1", 0},
    {" 2", 1, "STYLE2", 0},
    {" 3", 2, "STYLE3", 0},
    {" 4", 3, "STYLE4", 0},
    {" 5", 4, "STYLE5", 0},
    {" 6", 5, "STYLE6", 0},
    {" 7", 6, "STYLE7", 0},
    {" 8", 7, "STYLE8", 0},
    {" 9", 8, "STYLE9", 0},
    {"10", 9, "STYLE10", 0},
};

// The keywords run from STOCK1 to STOCK40 without a gap or a repeat, and each ends in the number
// that its row displays.
const CCommandStruct CCommands::m_pCaptionStockParam[40] = {
    {" 1", 0, "STOCK1", 0},
    {" 2", 1, "STOCK2", 0},
    {" 3", 2, "STOCK3", 0},
    {" 4", 3, "STOCK4", 0},
    {" 5", 4, "STOCK5", 0},
    {" 6", 5, "STOCK6", 0},
    {" 7", 6, "STOCK7", 0},
    {" 8", 7, "STOCK8", 0},
    {" 9", 8, "STOCK9", 0},
    {"10", 9, "STOCK10", 0},
    {"11", 0, "STOCK11", 0},
    {"12", 1, "STOCK12", 0},
    {"13", 2, "STOCK13", 0},
    {"14", 3, "STOCK14", 0},
    {"15", 4, "STOCK15", 0},
    {"16", 5, "STOCK16", 0},
    {"17", 6, "STOCK17", 0},
    {"18", 7, "STOCK18", 0},
    {"19", 8, "STOCK19", 0},
    {"20", 9, "STOCK20", 0},
    {"21", 0, "STOCK21", 0},
    {"22", 1, "STOCK22", 0},
    {"23", 2, "STOCK23", 0},
    {"24", 3, "STOCK24", 0},
    {"25", 4, "STOCK25", 0},
    {"26", 5, "STOCK26", 0},
    {"27", 6, "STOCK27", 0},
    {"28", 7, "STOCK28", 0},
    {"29", 8, "STOCK29", 0},
    {"30", 9, "STOCK30", 0},
    {"31", 0, "STOCK31", 0},
    {"32", 1, "STOCK32", 0},
    {"33", 2, "STOCK33", 0},
    {"34", 3, "STOCK34", 0},
    {"35", 4, "STOCK35", 0},
    {"36", 5, "STOCK36", 0},
    {"37", 6, "STOCK37", 0},
    {"38", 7, "STOCK38", 0},
    {"39", 8, "STOCK39", 0},
    {"40", 9, "STOCK40", 0},
};

// The three modes are numbered from 0, while Toggle keeps the shared 1004. Row 3 therefore does
// not hold the value 3, and the value cannot serve as an index.
const CCommandStruct CCommands::m_pCaptionModeParam[4] = {
    {"Block", 0, "BLOCK", 0},
    {"Pass", 1, "PASS", 0},
    {"Transparent", 2, "TRANSPARENT", 0},
    {"Toggle", 1004, "TOGGLE", 0},
};

// Has the same rows as the general switch table but is an array of its own, so a row added there
// does not appear here.
const CCommandStruct CCommands::m_pDialogTranParam[3] = {
    {"On", 1002, "ON", 0},
    {"Off", 1003, "OFF", 0},
    {"Toggle", 1004, "TOGGLE", 0},
};

// Double quotes are 0, so a parameter left at zero means double quotes rather than no choice.
const CCommandStruct CCommands::m_pExpandQuotesParam[2] = {
    {"Double Quotes", 0, "DOUBLE", 0},
    {"Single Quotes", 1, "SINGLE", 0},
};

// Zero is the ordinary search; 1 selects the variant tied to command mode.
const CCommandStruct CCommands::m_pSearchParam[2] = {
    {"Normal", 0, "NORMAL", 0},
    {"Command Mode", 1, "COMMANDMODE", 0},
};

// The value picks the window: 0 for the steno window and 1 for the editor window.
const CCommandStruct CCommands::m_pLastUntranParam[2] = {
    {"Steno Window", 0, "STENOWINDOW", 0},
    {"Editor Window", 1, "EDITORWINDOW", 0},
};

// Another separate copy of the three switch rows, with the shared values 1002 to 1004.
const CCommandStruct CCommands::m_pAutoAudioParam[3] = {
    {"On", 1002, "ON", 0},
    {"Off", 1003, "OFF", 0},
    {"Toggle", 1004, "TOGGLE", 0},
};

// The kind of paragraph is stored as its position, so question, answer and colloquy must stay in
// this order if the table is to remain in step with its values.
const CCommandStruct CCommands::m_pUntranToParaParam[3] = {
    {"Question", 0, "QUESTION", 0},
    {"Answer", 1, "ANSWER", 0},
    {"Colloquy", 2, "COLLOQUY", 0},
};

// Zero selects the comma format, and 1 leaves the number as it is.
const CCommandStruct CCommands::m_pMakeDollarParam[2] = {
    {"Comma Format", 0, "COMMAFORMAT", 0},
    {"As Is", 1, "ASIS", 0},
};

// Repeats the rows of the dollar table, so the keywords COMMAFORMAT and ASIS do not tell by
// themselves which command they belong to.
const CCommandStruct CCommands::m_pMakeCentsParam[2] = {
    {"Comma Format", 0, "COMMAFORMAT", 0},
    {"As Is", 1, "ASIS", 0},
};

// The two choices act on different things: 0 toggles the last number, and 1 removes from the
// previous one.
const CCommandStruct CCommands::m_pToggleCommaParam[2] = {
    {"Toggle Last", 0, "TOGGLELAST", 0},
    {"Remove Previous", 1, "REMOVEPREV", 0},
};

// Matches the quick entry table row for row, with dictionaries as 0 to 9 and List Current as 1000.
// The arrays are separate, so an eleventh dictionary would have to be added to each of the
// dictionary tables.
const CCommandStruct CCommands::m_pAddDictEntryParam[11] = {
    {"Dictionary  1", 0, "DICT1", 0},
    {"Dictionary  2", 1, "DICT2", 0},
    {"Dictionary  3", 2, "DICT3", 0},
    {"Dictionary  4", 3, "DICT4", 0},
    {"Dictionary  5", 4, "DICT5", 0},
    {"Dictionary  6", 5, "DICT6", 0},
    {"Dictionary  7", 6, "DICT7", 0},
    {"Dictionary  8", 7, "DICT8", 0},
    {"Dictionary  9", 8, "DICT9", 0},
    {"Dictionary 10", 9, "DICT10", 0},
    {"List Current", 1000, "LISTCURRENT", 0},
};

// The first two rows have the same values and keywords as the table for steno outlines; the third,
// for steno, exists here alone.
const CCommandStruct CCommands::m_pSearchReplaceParam[3] = {
    {"Single Translation", 0, "SINGLETRAN", 0},
    {"Delimited", 1, "DELIMITED", 0},
    {"Steno", 2, "STENO", 0},
};

// Every choice writes the colon, and the value says what follows it: nothing for 0, and "00" for
// 4.
const CCommandStruct CCommands::m_pMakeTimeParam[5] = {
    {"Colon only", 0, "COLON", 0},
    {"Colon plus a.m.", 1, "AM", 0},
    {"Colon plus p.m.", 2, "PM", 0},
    {"Colon plus o'clock", 3, "OCLOCK", 0},
    {"Colon plus 00", 4, "DOUBLEZERO", 0},
};

// Timers are shown as 1 to 8 and stored as 0 to 7. The keyword repeats the shown number, so
// keyword "8" stands for the value 7 and must not be parsed as the value.
const CCommandStruct CCommands::m_pTimerParam[8] = {
    {"1", 0, "1", 0},
    {"2", 1, "2", 0},
    {"3", 2, "3", 0},
    {"4", 3, "4", 0},
    {"5", 4, "5", 0},
    {"6", 5, "6", 0},
    {"7", 6, "7", 0},
    {"8", 7, "8", 0},
};

// Zero is the form with parentheses, so it is also what a parameter left at zero selects.
const CCommandStruct CCommands::m_pPhoneParam[2] = {
    {"With Parentheses", 0, "PAREN", 0},
    {"No Parentheses", 1, "NOPAREN", 0},
};

// The names fall into two groups with one run of values: "1-Z" to "4-Z" are 0 to 3, and "U6" to
// "U9" go on with 4 to 7. The digit in a name is thus one above its value in the first group and
// two above it in the second.
const CCommandStruct CCommands::m_pZDefineParam[8] = {
    {"1-Z", 0, "1-Z", 0},
    {"2-Z", 1, "2-Z", 0},
    {"3-Z", 2, "3-Z", 0},
    {"4-Z", 3, "4-Z", 0},
    {"U6", 4, "U6", 0},
    {"U7", 5, "U7", 0},
    {"U8", 6, "U8", 0},
    {"U9", 7, "U9", 0},
};

// A shorter form of the search and replace table: 0 and 1 mean the same in both, while 2 has no
// row here.
const CCommandStruct CCommands::m_pStenoOutlinesParam[2] = {
    {"Single Translation", 0, "SINGLETRAN", 0},
    {"Delimited", 1, "DELIMITED", 0},
};

// The names are sample numbers that show the grouping of digits. They serve as keywords too, so
// rewording a sample would also change the keyword.
const CCommandStruct CCommands::m_pMakeCaseParam[2] = {
    {"12-3-45678-9", 0, "12-3-45678-9", 0},
    {"12-34-56789", 1, "12-34-56789", 0},
};

// Takes 1005 and 1006 from the format table with unchanged names and keywords, and offers no On,
// Off or Toggle.
const CCommandStruct CCommands::m_pBookmarkCapFirstParam[2] = {
    {"Last Word", 1005, "LASTWORD", 0},
    {"Last Word Only", 1006, "LASTWORDONLY", 0},
};

// The values 1007 and 1008 occur in this table alone and fill the gap between 1006 and 1009. A new
// shared value has to avoid the whole run from 1000 to 1009.
const CCommandStruct CCommands::m_pBookmarkCorrectionParam[2] = {
    {"Word", 1007, "WORD", 0},
    {"Translation", 1008, "TRANSLATION", 0},
};
