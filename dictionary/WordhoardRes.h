/*
 * Gives the numbers by which dialogs, their controls, a popup menu and its commands are found at
 * run time. A control number only has to be unique within its own dialog, and several values do
 * occur in more than one group, so a number means something only together with its dialog. The
 * order of the names often differs from the order of the values; code that walks a group should
 * list the names and not count upward from the first.
 */
#pragma once
// Resource numbers of the dictionary library's dialogs and their controls.

// Dialog templates.
constexpr unsigned IDD_DUPLICATE_ENTRY = 718;
constexpr unsigned IDD_EDIT_CONFLICT = 721;
constexpr unsigned IDD_INPUT_BOX = 723;
constexpr unsigned IDD_ADD_TEMPLATE = 727;
constexpr unsigned IDD_PERSONNEL_TEMPLATES = 728;

// Duplicate Entry.
constexpr int IDC_DUP_STENO = 11001;
// The Add Entry group uses 11007 as well, for IDC_AE_CHECK_RZ.
constexpr int IDC_DUP_REPLACE = 11007;
constexpr int IDC_DUP_KEEP = 11008;
constexpr int IDC_DUP_OLD_FLAGS = 11009;
constexpr int IDC_DUP_NEW_FLAGS = 11010;
constexpr int IDC_DUP_OLD_TEXT = 11037;
constexpr int IDC_DUP_NEW_TEXT = 11040;
constexpr int IDC_DUP_CONFLICT = 11042;

// Edit Conflict: the five choices, top to bottom.
constexpr int IDC_CONFLICT_CHOICE1 = 11014;
// Choice 2 has a lower number than choice 1, so subtracting the first number does not give the
// position: choice 2 would come out as -1.
constexpr int IDC_CONFLICT_CHOICE2 = 11013;
constexpr int IDC_CONFLICT_CHOICE3 = 11015;
constexpr int IDC_CONFLICT_CHOICE4 = 11016;
constexpr int IDC_CONFLICT_CHOICE5 = 11017;

// Add Template.
constexpr int IDC_TEMPLATE_DESCRIPTION = 11051;
constexpr int IDC_TEMPLATE_STENO = 11111;

// Input Box.
constexpr int IDC_INPUT_TEXT = 11036;
constexpr int IDC_INPUT_PROMPT = 11038;
// This number and the six that follow have the same values as the Add Entry controls of the same
// endings, from IDC_AE_DOUBLE_LAST to IDC_AE_ATTACH_NUMBERS. Code that handles these options by
// number can work for both dialogs as long as the pairs stay equal.
constexpr int IDC_INPUT_DOUBLE_LAST = 11002;
constexpr int IDC_INPUT_OR_ENDING = 11005;
constexpr int IDC_INPUT_PREFIX = 11104;
constexpr int IDC_INPUT_SUFFIX = 11105;
constexpr int IDC_INPUT_CAP_NEXT = 11106;
constexpr int IDC_INPUT_ATTACH_LETTERS = 11109;
constexpr int IDC_INPUT_ATTACH_NUMBERS = 11110;

// Personnel Templates: four lists, each with Add, Edit and Remove Last.
constexpr int IDC_PLAINTIFF_ATTORNEYS = 11052;
constexpr int IDC_DEFENDANT_ATTORNEYS = 11053;
constexpr int IDC_PLAINTIFF_WITNESSES = 11054;
constexpr int IDC_DEFENDANT_WITNESSES = 11055;
constexpr int IDC_PLAINTIFF_ATTORNEY_ADD = 11056;
constexpr int IDC_PLAINTIFF_ATTORNEY_EDIT = 11057;
constexpr int IDC_PLAINTIFF_ATTORNEY_REMOVE = 11058;
constexpr int IDC_DEFENDANT_ATTORNEY_ADD = 11059;
constexpr int IDC_DEFENDANT_ATTORNEY_EDIT = 11060;
constexpr int IDC_DEFENDANT_ATTORNEY_REMOVE = 11061;
// The attorney buttons run in sequence, 11056 to 11061, but the witness buttons do not: Add, Edit
// and Remove are 11084, 11063 and 11087 here.
constexpr int IDC_PLAINTIFF_WITNESS_ADD = 11084;
constexpr int IDC_PLAINTIFF_WITNESS_EDIT = 11063;
constexpr int IDC_PLAINTIFF_WITNESS_REMOVE = 11087;
constexpr int IDC_DEFENDANT_WITNESS_ADD = 11065;
constexpr int IDC_DEFENDANT_WITNESS_EDIT = 11043;
constexpr int IDC_DEFENDANT_WITNESS_REMOVE = 11067;

// ---- The Add Entry family ----
constexpr unsigned IDD_EDIT_ENTRY = 719;
constexpr unsigned IDD_ADD_ENTRY = 720;
constexpr unsigned IDD_QUICK_ENTRY_LIST = 722;
constexpr unsigned IDD_ENTRIES_LIST = 729;
constexpr unsigned IDD_DLG_ENTRY = 732;
constexpr unsigned IDD_ADD_ENTRY_OPTIONS = 737;
constexpr unsigned IDD_ADD_ENTRY_TEST = 738;
constexpr unsigned IDD_ADD_ENTRY_SHADOWS = 740;
// Names a menu, although its value lies among the control numbers.
constexpr unsigned IDR_ENTRY_POPUP_MENU = 11102;

// Popup menu of the translation box.
constexpr UINT ID_ENTRY_SPECIAL_CHAR = 32771;
constexpr UINT ID_ENTRY_COPY = 32773;
constexpr UINT ID_ENTRY_CUT = 32774;
constexpr UINT ID_ENTRY_PASTE = 32775;
constexpr UINT ID_ENTRY_SELECT_ALL = 32776;

// Add Entry (720, and its twin 738).
constexpr int IDC_AE_TRANSLATION = 11096;
constexpr int IDC_AE_STENO = 11103;
constexpr int IDC_AE_SHADOW1 = 11081;
constexpr int IDC_AE_SHADOW2 = 11082;
constexpr int IDC_AE_SHADOW3 = 11083;
// The eight shadow numbers are not one run: after 11083 comes 11062, then 11086. Reaching shadow n
// as the first number plus n - 1 would land on other controls, such as IDC_EL_LIST's 11085 for the
// fifth.
constexpr int IDC_AE_SHADOW4 = 11062;
constexpr int IDC_AE_SHADOW5 = 11086;
constexpr int IDC_AE_SHADOW6 = 11088;
constexpr int IDC_AE_SHADOW7 = 11066;
constexpr int IDC_AE_SHADOW8 = 11070;
constexpr int IDC_AE_FORMATTING = 11034;
constexpr int IDC_AE_EDIT_CONFLICT = 11012;
constexpr int IDC_AE_COMMANDS = 11094;
constexpr int IDC_AE_SPELLING = 11069;
constexpr int IDC_AE_SPEAKERS = 11098;
constexpr int IDC_AE_OPTIONS = 11114;
constexpr int IDC_AE_SHADOWS = 11115;
constexpr int IDC_AE_PREFIX = 11104;
constexpr int IDC_AE_SUFFIX = 11105;
constexpr int IDC_AE_CAP_NEXT = 11106;
constexpr int IDC_AE_ATTACH_LETTERS = 11109;
constexpr int IDC_AE_ATTACH_NUMBERS = 11110;
constexpr int IDC_AE_DOUBLE_LAST = 11002;
constexpr int IDC_AE_OR_ENDING = 11005;
constexpr int IDC_AE_PROPER_NAME = 11049;
constexpr int IDC_AE_TAGS_GROUP = 11064;
// Each ending has a check and an edit number. The edit is the check plus one for G, S, Z, D and
// GS, but not for R, RS, GZ and RZ, so the pairs have to be written out.
constexpr int IDC_AE_CHECK_G = 11018;
constexpr int IDC_AE_EDIT_G = 11019;
constexpr int IDC_AE_CHECK_S = 11020;
constexpr int IDC_AE_EDIT_S = 11021;
constexpr int IDC_AE_CHECK_Z = 11022;
constexpr int IDC_AE_EDIT_Z = 11023;
constexpr int IDC_AE_CHECK_D = 11026;
constexpr int IDC_AE_EDIT_D = 11027;
constexpr int IDC_AE_CHECK_R = 11004;
constexpr int IDC_AE_EDIT_R = 11025;
constexpr int IDC_AE_CHECK_GS = 11028;
constexpr int IDC_AE_EDIT_GS = 11029;
constexpr int IDC_AE_CHECK_RS = 11006;
constexpr int IDC_AE_EDIT_RS = 11074;
constexpr int IDC_AE_CHECK_GZ = 11030;
constexpr int IDC_AE_EDIT_GZ = 11033;
constexpr int IDC_AE_CHECK_RZ = 11007;
constexpr int IDC_AE_EDIT_RZ = 11075;
constexpr int IDC_AE_GLOBAL_GROUP = 11032;
// A range from this choice to the last, 11031 to 11108, also takes in other controls of the
// dialog, such as IDC_AE_STENO at 11103.
constexpr int IDC_AE_SCOPE_THIS = 11031;
constexpr int IDC_AE_SCOPE_HERE = 11107;
constexpr int IDC_AE_SCOPE_WHOLE = 11108;
constexpr int IDC_AE_DICTS = 11073;
// A low number beside the standard IDOK (1) and IDCANCEL (2); in Windows the value 3 is also
// IDABORT.
constexpr int IDC_AE_ADD_CLEAR = 3;
constexpr int IDC_AE_SPELLING_OK = 11118;

// Quick Entry List (722).
constexpr int IDC_QE_COLLOQUY = 11050;
constexpr int IDC_QE_ANSWER = 11041;
constexpr int IDC_QE_QUESTION = 11089;
constexpr int IDC_QE_BY = 11044;
constexpr int IDC_QE_PAREN = 11045;
constexpr int IDC_QE_BOLD = 11076;
constexpr int IDC_QE_ITALICS = 11072;
constexpr int IDC_QE_UNDERLINE = 11080;
constexpr int IDC_QE_SUBSCRIPT = 11079;
constexpr int IDC_QE_SUPERSCRIPT = 11078;
// Equal to IDC_AE_EDIT_RZ in the Add Entry group.
constexpr int IDC_QE_SPECIAL_CHAR = 11075;
constexpr int IDC_QE_BOOKMARK = 11077;

// Misstroke Entries (729).
constexpr int IDC_EL_LIST = 11085;
constexpr int IDC_EL_DELETE = 11101;
// The command has its own number, apart from the Delete button's 11101, so a handler for both must
// name both.
constexpr UINT ID_EL_DELETE = 32932;
// These five commands lie above 32767: they fit the 16-bit command word but turn negative in a
// signed short.
constexpr UINT ID_EL_TAB = 42007;
constexpr UINT ID_EL_SHIFT_TAB = 42008;
constexpr UINT ID_EL_ENTER = 42009;
constexpr UINT ID_EL_MOVE_DOWN = 42010;
constexpr UINT ID_EL_MOVE_UP = 42011;

// Command Entry (732).
constexpr int IDC_DE_COMMANDS = 11091;
constexpr int IDC_DE_PARAMS = 11092;
constexpr int IDC_DE_DESCRIPTION = 11119;

// Add Entry Options (737).
constexpr int IDC_AO_STARTING_TEXT = 11112;
constexpr int IDC_AO_SPELL_CHECK = 11071;
constexpr int IDC_AO_HISTORY = 11113;
constexpr int IDC_AO_SHADOW_DUP = 11116;
constexpr int IDC_AO_AUTO_COMPLETE = 11100;
constexpr int IDC_AO_LOAD_HISTORY = 13065;
constexpr int IDC_AO_AFTER_LABEL = 13071;
constexpr int IDC_AO_NUM_CHARS = 13068;
constexpr int IDC_AO_CHARS_LABEL = 13072;
constexpr int IDC_AO_NEW_ITEM = 13064;
constexpr int IDC_AO_ADD = 13067;
constexpr int IDC_AO_DELETE = 13066;
constexpr int IDC_AO_LIST = 13070;

// Edit Entry (719).
constexpr int IDC_EE_TRANSLATION = 11003;
constexpr int IDC_EE_LAST_USED = 11090;
// The same value as IDC_AO_SPELL_CHECK in the options dialog.
constexpr int IDC_EE_SPELL_ON_OK = 11071;
