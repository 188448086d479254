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
constexpr int IDC_DUP_REPLACE = 11007;
constexpr int IDC_DUP_KEEP = 11008;
constexpr int IDC_DUP_OLD_FLAGS = 11009;
constexpr int IDC_DUP_NEW_FLAGS = 11010;
constexpr int IDC_DUP_OLD_TEXT = 11037;
constexpr int IDC_DUP_NEW_TEXT = 11040;
constexpr int IDC_DUP_CONFLICT = 11042;

// Edit Conflict: the five choices, top to bottom.
constexpr int IDC_CONFLICT_CHOICE1 = 11014;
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
constexpr int IDC_PLAINTIFF_WITNESS_ADD = 11084;
constexpr int IDC_PLAINTIFF_WITNESS_EDIT = 11063;
constexpr int IDC_PLAINTIFF_WITNESS_REMOVE = 11087;
constexpr int IDC_DEFENDANT_WITNESS_ADD = 11065;
constexpr int IDC_DEFENDANT_WITNESS_EDIT = 11043;
constexpr int IDC_DEFENDANT_WITNESS_REMOVE = 11067;
