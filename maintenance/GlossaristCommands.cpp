/*
 * Answers two separate questions about a menu command: when it may be enabled, from a fixed table,
 * and what runs it, from a map filled at run time. Registration objects in the command families'
 * sources fill the map, and hook registrations fill the single shared GlossaristViewHooks object.
 * Neither lookup consults the other, so a command can have a rule and still have no handler.
 */
#include "GlossaristCommands.h"

#include "GlossaristRes.h"

#include <map>

namespace {

using R = EGlossaristRule;

// Every command of the list view, with the rule of its menu item.
constexpr GlossaristCommandRule kRules[] = {
    {ID_FILE_NEW, R::always},
    {ID_FILE_OPEN, R::always},
    {ID_FILE_CLOSE, R::always},
    {ID_FILE_PRINT, R::open},
    {ID_FILE_PRINT_DIRECT, R::always},
    {ID_FILE_PRINT_PREVIEW, R::open},
    {ID_FILE_PRINT_OPTIONS, R::open},
    {ID_FILE_MERGE, R::always},
    {ID_FILE_IMPORT_RTF, R::openWithoutEntries},
    {ID_FILE_EXPORT_RTF, R::openWithEntries},
    {ID_FILE_EXPORT_ASCII, R::openWithEntries},
    {ID_FILE_EXPORT_CLIPBOARD, R::openWithEntries},
    {ID_FILE_BACKUP_FLOPPY, R::always},
    {ID_FILE_RESTORE_FLOPPY, R::always},
    {ID_FILE_BACKUP_OTHER, R::always},
    {ID_FILE_RESTORE_OTHER, R::always},
    {ID_EDIT_ADD_ENTRY, R::open},
    {ID_EDIT_MODIFY_ENTRY, R::open},
    {ID_EDIT_DELETE_ENTRY, R::open},
    {ID_EDIT_CONFIRM_DELETES, R::always},
    {ID_EDIT_MARK_ENTRY, R::open},
    {ID_EDIT_MARK_ALL, R::open},
    {ID_EDIT_UNMARK_ALL, R::open},
    {ID_EDIT_DELETE_MARKED, R::open},
    {ID_EDIT_UNMARK_ON_OPEN, R::always},
    {ID_EDIT_SET_BOOKMARK, R::open},
    {ID_EDIT_GOTO_BOOKMARK, R::open},
    {ID_EDIT_REMOVE_OLD, R::open},
    {ID_EDIT_REMOVE_IDENTICAL, R::open},
    {ID_EDIT_MOVE_TO, R::openWithEntries},
    {ID_EDIT_COPY_TO, R::openWithEntries},
    {ID_SEARCH_GOTO_ENGLISH, R::always},
    {ID_SEARCH_GOTO_STENO, R::always},
    {ID_SEARCH_ENGLISH, R::open},
    {ID_SEARCH_STENO, R::open},
    {ID_SEARCH_PARTIAL_STENO, R::always},
    {ID_SEARCH_ADVANCED_STENO, R::always},
    {ID_SEARCH_FLAGS, R::open},
    {ID_SEARCH_NEXT, R::always},
    {ID_REPLACE_ENGLISH, R::open},
    {ID_REPLACE_STENO, R::open},
    {ID_REPLACE_PARTIAL_STENO, R::always},
    {ID_TOOLS_COMPACT, R::always},
    {ID_TOOLS_ENTRY_COUNT, R::open},
    {ID_TOOLS_UPDATE_FORMAT, R::open},
    {ID_TOOLS_CHECK_FORMAT_ON_OPEN, R::always},
    {ID_TOOLS_SPELL_CHECKER, R::always},
    {ID_TOOLS_SPELL_CONFIRM, R::always},
    {ID_TOOLS_RLIFT, R::open},
    {ID_TOOLS_RLIFT_SHADOW, R::open},
    {ID_TOOLS_RLIFT_SOURCE, R::open},
    {ID_TOOLS_CLEANUP, R::open},
    {ID_VIEW_AUTO_PAGE_DOWN, R::always},
    {ID_VIEW_HEADER, R::always},
    {ID_VIEW_ENTRY_NUMBERS, R::always},
    {ID_VIEW_TRAN_COUNT, R::always},
    {ID_VIEW_MODIFIED, R::always},
    {ID_VIEW_CREATED, R::always},
    {ID_VIEW_TRANSLATED, R::always},
    {ID_ORDER_STENO, R::open},
    {ID_ORDER_ENGLISH, R::open},
    {ID_ORDER_TRAN_COUNT, R::open},
    {ID_ORDER_MODIFIED_OLDEST, R::open},
    {ID_ORDER_MODIFIED_NEWEST, R::open},
    {ID_ORDER_CREATED_OLDEST, R::open},
    {ID_ORDER_CREATED_NEWEST, R::open},
    {ID_ORDER_TRANSLATED_OLDEST, R::open},
    {ID_ORDER_TRANSLATED_NEWEST, R::open},
    {ID_VIEW_FONT, R::always},
    {ID_VIEW_STENO_LAYOUT, R::always},
    {ID_VIEW_PROOFREAD, R::open},
    {ID_HELP_KEYBOARD, R::always},
    {ID_HELP_WEB_PAGE, R::always},
    {ID_OPEN_ONLY_1, R::open},
    {ID_OPEN_ONLY_2, R::open},
};

// The map lives inside the function so that it is built on first use. Registrations are static
// objects of other source files, and C++ sets no order between their construction and that of a
// namespace-level map here.
std::map<UINT, GlossaristCommand>& Registry() {
    static std::map<UINT, GlossaristCommand> commands;
    return commands;
}

}  // namespace

// Scans the table from the top and returns the first match. The pointer leads into constant static
// data, so it stays valid for the whole run.
const GlossaristCommandRule* GlossaristFindRule(UINT nID) {
    for (const GlossaristCommandRule& r : kRules)
        if (r.nID == nID) return &r;
    return nullptr;
}

CGlossaristCommandRegistration::CGlossaristCommandRegistration(std::initializer_list<GlossaristCommand> commands) {
    // Assignment replaces an earlier handler of the same ID, so the last registration wins.
    // Between source files that order is not fixed, so an ID should be registered by one family
    // only.
    for (const GlossaristCommand& c : commands) Registry()[c.nID] = c;
}

// The pointer leads into the map itself. Later registrations of other commands do not move it,
// since map nodes stay in place, but registering the same ID again changes the command it points
// to.
const GlossaristCommand* GlossaristFindCommand(UINT nID) {
    auto it = Registry().find(nID);
    return it == Registry().end() ? nullptr : &it->second;
}

// Built on first use for the same reason as the command map. Its members start as empty functions,
// and calling an empty std::function throws, so a caller must test a hook before using it.
GlossaristViewHooks& GlossaristHooks() {
    static GlossaristViewHooks hooks;
    return hooks;
}
