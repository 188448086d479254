#pragma once
// Resource numbers of the trainer: the template, the frame's bars and accelerators, the views'
// child ids, the commands of menu 128 and the frame's messages.
#include "afx/document.h"

// ---- the template, the frame's resources and the program's title ----
constexpr UINT IDR_WRENFIELD = 128;      // document template string, menu, accelerators
constexpr UINT IDR_WRENFIELD_TOOLBAR = 129;
constexpr UINT IDS_WRENFIELD_TITLE = 57344;  // "Wrenfield", the profile name
constexpr UINT IDB_WRENFIELD_LOGO = 453;
// The About box (dialog 200 of the trainer): registered apart from the maintenance program's,
// since one process (the gallery) holds both programs' templates.
constexpr UINT IDD_WRENFIELD_ABOUT = 20200;
constexpr UINT IDC_WRENFIELD_ABOUT_VERSION = 1065;
constexpr UINT IDC_WRENFIELD_ABOUT_BUILD = 1035;

// ---- the three views and the bars ----
constexpr UINT ID_VIEW_PANE_BROWSER = 0xE900;   // "Browser"
constexpr UINT ID_VIEW_PANE_THEORY = 0xE901;    // "Steno"
constexpr UINT ID_VIEW_PANE_PRACTICE = 0xE902;  // "PracticeSteno"
constexpr UINT ID_WRENFIELD_STATUS_ZOOM = 61452;
constexpr UINT ID_WRENFIELD_STATUS_POSITION = 59142;

// ---- strings ----
constexpr UINT IDS_START_REALTIME = 129;   // "&Start Realtime"
constexpr UINT IDS_STOP_REALTIME = 131;    // "&Stop Realtime"
constexpr UINT IDS_ERROR_OPENING_FILE = 61475;

// ---- File ----
constexpr UINT ID_FILE_OPEN_PREVIOUS = 33906;
constexpr UINT ID_FILE_OPEN_NEXT = 33882;
constexpr UINT ID_FILE_SAVE_USER_OUTLINES = 33836;
constexpr UINT ID_FILE_SAVE_PRACTICE_RTF = 33858;
constexpr UINT ID_FILE_SAVE_PRACTICE_STN = 33859;
constexpr UINT ID_FILE_PREVIEW_LESSON = 33925;
constexpr UINT ID_FILE_PRINT_LESSON = 33085;
constexpr UINT ID_FILE_PRINT_LESSONS_IN_FOLDER = 33923;
constexpr UINT ID_RESTORE_VIEWS_AFTER_PREVIEW = 33926;
// The lesson's other print kinds and their previews, and the watermark, on the File menu.
constexpr UINT ID_FILE_PRINT_REDUCED = 33960;
constexpr UINT ID_FILE_PREVIEW_REDUCED = 33961;
constexpr UINT ID_FILE_PRINT_LAN_REDUCED = 33962;
constexpr UINT ID_FILE_PREVIEW_LAN_REDUCED = 33963;
constexpr UINT ID_FILE_PRINT_NOTE_LAYOUT = 33964;
constexpr UINT ID_FILE_PREVIEW_NOTE_LAYOUT = 33965;
constexpr UINT ID_FILE_PRINT_INDEX = 33966;
constexpr UINT ID_FILE_PREVIEW_INDEX = 33079;
constexpr UINT ID_FILE_PRINT_TRANSCRIPT_AND_INDEX = 33073;
constexpr UINT ID_FILE_WATERMARK = 33967;
// The lesson's pages as the browser prints them, with their preview, from the caret's page and
// in capitals.
constexpr UINT ID_FILE_PRINT_PAGES = 33969;
constexpr UINT ID_FILE_PREVIEW_PAGES = 33970;
constexpr UINT ID_FILE_PRINT_FROM_CARET = 33971;
constexpr UINT ID_FILE_PRINT_CAPITALS = 33972;
// The keyboard help and the writer emulator's window.
constexpr UINT ID_HELP_KEYBOARD_KEYS = 33968;
constexpr UINT ID_REALTIME_SHOW_EMULATOR = 33400;
constexpr UINT IDD_WRENFIELD_KEY_HELP = 20270;
constexpr UINT IDC_WRENFIELD_KEY_LIST = 1000;

// ---- realtime and audio ----
constexpr UINT ID_REALTIME_START = 32784;
constexpr UINT ID_REALTIME_SOURCE = 33828;
constexpr UINT ID_AUDIO_LISTEN = 32800;
constexpr UINT ID_AUDIO_STOP = 32801;
constexpr UINT ID_AUDIO_PAUSE = 32803;
constexpr UINT ID_AUDIO_FASTER = 33852;
constexpr UINT ID_AUDIO_SLOWER = 33854;
constexpr UINT ID_AUDIO_NEUTRAL = 33855;
constexpr UINT ID_AUDIO_VOLUME_UP = 33878;
constexpr UINT ID_AUDIO_VOLUME_DOWN = 33879;
constexpr UINT ID_AUDIO_OPTIONS = 32802;
constexpr UINT ID_AUDIO_VOLUME = 33870;
constexpr UINT ID_AUDIO_AUTO_REPLAY = 33864;
constexpr UINT ID_AUDIO_SPEED_DISPLAY = 33866;
constexpr UINT ID_AUDIO_LEVEL_METER = 33871;

// ---- view and tools ----
constexpr UINT ID_VIEW_COMPACT = 33881;
constexpr UINT ID_VIEW_TOGGLE_TOOLBAR_POSITION = 33921;
constexpr UINT ID_TOOLS_CORVANA_DICTIONARY = 33930;
constexpr UINT ID_TOOLS_OPEN_EXPORT_FOLDER = 33916;
constexpr UINT ID_TOOLS_SHOW_EXPORT_MESSAGES = 33914;
constexpr UINT ID_TOOLS_PLAY_EXPORT_SOUNDS = 33915;
constexpr UINT ID_VIEW_ALWAYS_ON_TOP_TRAINER = 33872;
constexpr UINT ID_VIEW_TOGGLE_VIEWS = 33863;
constexpr UINT ID_VIEW_TOGGLE_FOCUS = 33843;
constexpr UINT ID_TOOLS_ADMIN_MODE = 33869;
constexpr UINT ID_HELP_QUICK_START = 33899;
constexpr UINT ID_TOOLS_GLOSSARY = 33901;
constexpr UINT ID_VIEW_BOOKMARK_MODE = 33809;
constexpr UINT ID_VIEW_SHOW_BROWSER = 33823;
constexpr UINT ID_VIEW_TOGGLE_PRACTICE = 33825;
constexpr UINT ID_VIEW_SHOW_BROWSER_IF_HIDDEN = 33834;
constexpr UINT ID_VIEW_BROWSER_ONLY_NOOP = 33835;
constexpr UINT ID_VIEW_SHOW_THEORY_TRANSLATIONS = 32787;
constexpr UINT ID_VIEW_SHOW_THEORY_PLAIN = 33861;
constexpr UINT ID_VIEW_TOGGLE_FOCUS_THEORY = 32814;
constexpr UINT ID_VIEW_ACTIVATE_EDIT_WINDOW = 32815;
constexpr UINT ID_VIEW_STENO_SETTINGS = 32816;
constexpr UINT ID_VIEW_SHOW_HEADER = 32922;
constexpr UINT ID_VIEW_SHOW_TIMESTAMPS = 32937;
constexpr UINT ID_VIEW_ZOOM_IN = 32934;
constexpr UINT ID_VIEW_ZOOM_OUT = 32935;
constexpr UINT ID_VIEW_ZOOM_NORMAL = 32936;
constexpr UINT ID_VIEW_AUTO_ZOOM = 33829;
constexpr UINT ID_VIEW_AUTO_WRAP = 33830;
constexpr UINT ID_VIEW_LAUNCH_EXHIBITS = 32940;
constexpr UINT ID_VIEW_DAILY_POINTERS = 33896;
constexpr UINT ID_EXPORT_OUTLINE = 33905;
constexpr UINT ID_THEORY_PLAY_EXPLANATION = 33833;
constexpr UINT ID_THEORY_RECORD_EXPLANATION = 33868;
constexpr UINT ID_THEORY_READ_COMMENTS = 33832;

// ---- caret commands of the key translation ----
constexpr UINT ID_CARET_DOWN = 32824;
constexpr UINT ID_CARET_UP = 32825;
constexpr UINT ID_CARET_LEFT = 32826;
constexpr UINT ID_CARET_RIGHT = 32827;
constexpr UINT ID_CARET_PAGE_UP = 32828;
constexpr UINT ID_CARET_PAGE_DOWN = 32829;
constexpr UINT ID_CARET_END = 32830;
constexpr UINT ID_CARET_HOME = 32831;
constexpr UINT ID_CARET_CTRL_PAGE_DOWN = 32832;
constexpr UINT ID_CARET_CTRL_PAGE_UP = 32833;
constexpr UINT ID_SELECT_DOWN = 32836;
constexpr UINT ID_SELECT_UP = 32837;
constexpr UINT ID_SELECT_LEFT = 32838;
constexpr UINT ID_SELECT_RIGHT = 32839;
constexpr UINT ID_SELECT_PAGE_UP = 32840;
constexpr UINT ID_SELECT_PAGE_DOWN = 32841;
constexpr UINT ID_SELECT_END = 32842;
constexpr UINT ID_SELECT_HOME = 32843;
constexpr UINT ID_SELECT_CTRL_PAGE_DOWN = 32844;
constexpr UINT ID_SELECT_CTRL_PAGE_UP = 32845;
constexpr UINT ID_EDIT_DELETE_CHAR = 32851;
constexpr UINT ID_EDIT_BACKSPACE_CHAR = 32852;

// ---- messages ----
constexpr UINT WM_WREN_DOWNLOAD = 0x0400 + 13;       // from the download manager
constexpr UINT WM_WREN_FONT_PREVIEW = 0x0400 + 103;  // from the steno view settings dialog
constexpr UINT WM_WREN_AUDIO_LEVEL = 0x0400 + 106;   // the level meter
constexpr UINT WM_WREN_STROKE_READY = 0x0400 + 107;  // a realtime stroke is queued (or the source ended)
constexpr UINT WREN_TIMER_REALTIME = 85;
constexpr UINT WREN_TIMER_VOLUME_POPUP = 102;
