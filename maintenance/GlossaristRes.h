#pragma once
// Resource numbers of the dictionary maintenance program: commands, dialogs and their
// controls, strings, menus, the tool bar and the icons.
#include "afx/document.h"

// ---- the template, the frame's resources and the program's title ----
constexpr UINT IDR_MAINFRAME = 128;      // document template string, tool bar, accelerators
constexpr UINT IDS_APP_TITLE = 57344;    // "Dictionary Maintenance", the profile name
constexpr UINT IDS_READY = 57345;        // "Ready"

// ---- File (ID_FILE_PRINT_DIRECT 57608 and ID_FILE_PRINT_SETUP 57606 are the framework's) ----
constexpr UINT ID_FILE_PRINT_OPTIONS = 32813;
constexpr UINT ID_FILE_MERGE = 32812;
constexpr UINT ID_FILE_IMPORT_RTF = 32798;
constexpr UINT ID_FILE_EXPORT_RTF = 32797;
constexpr UINT ID_FILE_EXPORT_ASCII = 32833;
constexpr UINT ID_FILE_EXPORT_CLIPBOARD = 32862;
constexpr UINT ID_FILE_BACKUP_FLOPPY = 32816;
constexpr UINT ID_FILE_RESTORE_FLOPPY = 32817;
constexpr UINT ID_FILE_BACKUP_OTHER = 32820;
constexpr UINT ID_FILE_RESTORE_OTHER = 32821;

// ---- Edit ----
constexpr UINT ID_EDIT_ADD_ENTRY = 32771;
constexpr UINT ID_EDIT_MODIFY_ENTRY = 32772;
constexpr UINT ID_EDIT_DELETE_ENTRY = 32773;
constexpr UINT ID_EDIT_CONFIRM_DELETES = 32855;
constexpr UINT ID_EDIT_MARK_ENTRY = 32848;
constexpr UINT ID_EDIT_MARK_ALL = 32850;
constexpr UINT ID_EDIT_UNMARK_ALL = 32851;
constexpr UINT ID_EDIT_DELETE_MARKED = 32860;
constexpr UINT ID_EDIT_UNMARK_ON_OPEN = 33392;
constexpr UINT ID_EDIT_SET_BOOKMARK = 32794;
constexpr UINT ID_EDIT_GOTO_BOOKMARK = 32795;
constexpr UINT ID_EDIT_REMOVE_OLD = 32774;
constexpr UINT ID_EDIT_REMOVE_IDENTICAL = 32846;
constexpr UINT ID_EDIT_MOVE_TO = 32818;
constexpr UINT ID_EDIT_COPY_TO = 32819;

// ---- Search ----
constexpr UINT ID_SEARCH_GOTO_ENGLISH = 32806;
constexpr UINT ID_SEARCH_GOTO_STENO = 32807;
constexpr UINT ID_SEARCH_ENGLISH = 32801;
constexpr UINT ID_SEARCH_STENO = 32803;
constexpr UINT ID_SEARCH_PARTIAL_STENO = 32810;
constexpr UINT ID_SEARCH_ADVANCED_STENO = 32823;
constexpr UINT ID_SEARCH_FLAGS = 32830;
constexpr UINT ID_SEARCH_NEXT = 32802;
constexpr UINT ID_REPLACE_ENGLISH = 32804;
constexpr UINT ID_REPLACE_STENO = 32805;
constexpr UINT ID_REPLACE_PARTIAL_STENO = 32809;

// ---- Tools ----
constexpr UINT ID_TOOLS_COMPACT = 32799;
constexpr UINT ID_TOOLS_ENTRY_COUNT = 32776;
constexpr UINT ID_TOOLS_UPDATE_FORMAT = 32841;
constexpr UINT ID_TOOLS_CHECK_FORMAT_ON_OPEN = 32842;
constexpr UINT ID_TOOLS_SPELL_CHECKER = 32811;
constexpr UINT ID_TOOLS_SPELL_CONFIRM = 32829;
constexpr UINT ID_TOOLS_RLIFT = 32825;
constexpr UINT ID_TOOLS_RLIFT_SHADOW = 32826;
constexpr UINT ID_TOOLS_RLIFT_SOURCE = 32827;
constexpr UINT ID_TOOLS_CLEANUP = 32844;

// ---- View ----
constexpr UINT ID_VIEW_ALWAYS_ON_TOP = 32831;
constexpr UINT ID_VIEW_AUTO_PAGE_DOWN = 32857;
constexpr UINT ID_VIEW_HEADER = 32873;
constexpr UINT ID_VIEW_ENTRY_NUMBERS = 32822;
constexpr UINT ID_VIEW_TRAN_COUNT = 32839;
constexpr UINT ID_VIEW_MODIFIED = 32854;
constexpr UINT ID_VIEW_CREATED = 28600;
constexpr UINT ID_VIEW_TRANSLATED = 32875;
constexpr UINT ID_ORDER_STENO = 32780;
constexpr UINT ID_ORDER_ENGLISH = 32781;
constexpr UINT ID_ORDER_TRAN_COUNT = 32838;
constexpr UINT ID_ORDER_MODIFIED_OLDEST = 32852;
constexpr UINT ID_ORDER_MODIFIED_NEWEST = 32853;
constexpr UINT ID_ORDER_CREATED_OLDEST = 28603;
constexpr UINT ID_ORDER_CREATED_NEWEST = 28604;
constexpr UINT ID_ORDER_TRANSLATED_OLDEST = 32880;
constexpr UINT ID_ORDER_TRANSLATED_NEWEST = 32878;
constexpr UINT ID_VIEW_FONT = 32808;
constexpr UINT ID_VIEW_STENO_LAYOUT = 32874;
constexpr UINT ID_VIEW_PROOFREAD = 32865;

// ---- Help ----
constexpr UINT ID_HELP_KEYBOARD = 32824;
constexpr UINT ID_HELP_WEB_PAGE = 32872;

// Commands without a menu item or handler, enabled while a dictionary is open.
constexpr UINT ID_OPEN_ONLY_1 = 32787;
constexpr UINT ID_OPEN_ONLY_2 = 32788;

// ---- timers of the list view ----
constexpr UINT_PTR ID_TIMER_RAPID_BUILD = 2000;
constexpr UINT_PTR ID_TIMER_PROOFREAD = 2001;

// ---- strings ----
constexpr UINT IDS_NO_TRAN_COUNT = 129;       // the dictionary lacks the translated-count order
constexpr UINT IDS_NEEDS_UPDATE = 243;        // the dictionary lacks a newer column or order
constexpr UINT IDS_PROOFREAD_STATUS = 61447;  // "PROOFREAD MODE:  Press ESC to stop."
constexpr UINT IDS_PROOFREAD_START = 61448;   // "Start Proofread Mode..."
constexpr UINT IDS_PROOFREAD_STOP = 61449;    // "Stop Proofread Mode"

// ---- dialogs ----
constexpr UINT IDD_ABOUTBOX = 200;
constexpr UINT IDD_KEY_HELP = 225;
constexpr UINT IDD_PROOFREAD = 257;
constexpr UINT IDD_LAYOUT = 261;
constexpr UINT IDD_OPERATION_STATUS = 264;

// About.
constexpr int IDC_ABOUT_BUILD = 1035;
constexpr int IDC_ABOUT_VERSION = 1065;
// Start Proofread Mode.
constexpr int IDC_PROOFREAD_TOP = 1229;
constexpr int IDC_PROOFREAD_HERE = 1006;
constexpr int IDC_PROOFREAD_DURATION = 1230;
// Steno Keyboard Layout.
constexpr int IDC_LAYOUT_LIST = 1219;
// Operation Status.
constexpr int IDC_STATUS_COUNT = 1240;
constexpr int IDC_STATUS_TEXT = 1241;

// ---- menus and icons ----
constexpr UINT IDR_LIST_POPUP = 215;
constexpr UINT IDI_ORDER_ASCENDING = 260;
constexpr UINT IDI_ORDER_DESCENDING = 261;

// ---- the bulk commands (bulk/): copy and move, merge, remove old and identical entries ----
constexpr UINT IDD_COPY_MOVE = 280;
constexpr UINT IDD_DUPLICATE_ACTION = 281;
constexpr UINT IDD_GET_DATE = 282;
constexpr UINT IDD_REMOVE_ENTRIES = 283;
// Copy To / Move To Another Dictionary: the eleven kinds in tab order, then their options.
constexpr int IDC_COPY_KIND_FIRST = 1300;  // ... IDC_COPY_KIND_FIRST + 10
constexpr int IDC_COPY_PHRASES = 1311;
constexpr int IDC_COPY_NUMBERS = 1312;
constexpr int IDC_COPY_CONFLICTS = 1313;
constexpr int IDC_COPY_PROPER = 1314;
constexpr int IDC_COPY_BRIEF_COMPARE = 1315;
constexpr int IDC_COPY_LETTERS = 1316;
constexpr int IDC_COPY_LETTERS_LABEL = 1317;
constexpr int IDC_COPY_PARTIAL_STENO = 1318;
constexpr int IDC_COPY_ANY_STENO = 1319;
constexpr int IDC_COPY_WORD_MATCH = 1320;
constexpr int IDC_COPY_WORD_TEXT = 1321;
constexpr int IDC_COPY_COUNT_COMPARE = 1322;
constexpr int IDC_COPY_COUNT_VALUE = 1323;
constexpr int IDC_COPY_PREFIX = 1324;
constexpr int IDC_COPY_SUFFIX = 1325;
constexpr int IDC_COPY_STROKE_MATCH = 1326;
constexpr int IDC_COPY_STROKE = 1327;
constexpr int IDC_COPY_VOWELS = 1328;
constexpr int IDC_COPY_MAINTAIN_COUNTS = 1329;
constexpr int IDC_COPY_OPEN = 1330;
// Duplicate Action.
constexpr int IDC_DUP_TRANSFER_COUNT = 1340;
constexpr int IDC_DUP_FIRST = 1341;  // ... IDC_DUP_FIRST + 4
// Remove entries not used since.
constexpr int IDC_GET_DATE_PICKER = 1350;
// Remove Identical Entries.
constexpr int IDC_REMOVE_PATH = 1355;
constexpr int IDC_REMOVE_BROWSE = 1356;
constexpr int IDC_REMOVE_START = 1357;
constexpr int IDC_REMOVE_BACKUP = 1358;
constexpr int IDC_REMOVE_COUNTING = 1359;
constexpr int IDC_REMOVE_PROCESSING = 1360;
constexpr int IDC_REMOVE_REMOVED = 1361;
// Strings.
constexpr UINT IDS_BULK_DONE = 61520;    // "Done"
constexpr UINT IDS_BULK_ERROR = 61521;   // "ERROR"
constexpr UINT IDS_BULK_CLOSE = 61522;   // "Close"
constexpr UINT IDS_BULK_CANCEL = 61523;  // "Cancel"
// ---- import and export (io/) ----
constexpr UINT IDD_ASCII_EXPORT = 241;      // the ASCII export's part of its save dialog
constexpr UINT IDD_CLIPBOARD_EXPORT = 255;  // "Export to Clipboard"
constexpr UINT IDD_IMPORT_STATUS = 290;     // the import's "Operation Status", with Cancel
constexpr int IDC_ASCII_TRAN_COUNT = 1203;
constexpr int IDC_CLIPBOARD_STENO_FIRST = 1229;
constexpr int IDC_CLIPBOARD_ENGLISH_FIRST = 1006;
