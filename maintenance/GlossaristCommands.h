#pragma once
// The program's command table: every menu command of the list view with its enable rule, and
// the registry through which the command families (search/, bulk/, io/, care/, print/ ...)
// attach their handlers and their parts of the view's behaviour without touching the view's
// sources. A command of the table that no family has registered yet stays disabled.
#include "afx/profile.h"
#include "afxwin.h"

#include <functional>
#include <initializer_list>

class CGlossaristView;

// When a command of the table is enabled ("open": a dictionary is open; "with entries": it
// also holds at least one entry).
enum class EGlossaristRule {
    always,
    open,
    openWithEntries,
    openWithoutEntries,  // File > Import RTF
};

struct GlossaristCommandRule {
    UINT nID;
    EGlossaristRule rule;
};
// The rule of a command of the table, or nullptr for a command the table does not hold.
const GlossaristCommandRule* GlossaristFindRule(UINT nID);

// A family's handler of one command. The table's rule enables it; pfnUpdate, when given,
// then sets its check mark or text (and may disable it further).
struct GlossaristCommand {
    UINT nID;
    std::function<void(CGlossaristView&)> pfnRun;
    std::function<void(CGlossaristView&, CCmdUI*)> pfnUpdate;
};

// Registers a family's commands from a static object of its source file:
//     static const CGlossaristCommandRegistration g_search{
//         {ID_SEARCH_ENGLISH, &OnSearchEnglish, nullptr}, ...};
struct CGlossaristCommandRegistration {
    CGlossaristCommandRegistration(std::initializer_list<GlossaristCommand> commands);
};
// The registered handler of a command, or nullptr.
const GlossaristCommand* GlossaristFindCommand(UINT nID);

// The parts of the list view's behaviour that belong to the command families. Each family
// sets the members it owns from a static CGlossaristHookRegistration; an unset member means the
// feature is not there, and the view behaves as the comments say.
struct GlossaristViewHooks {
    // Entry add, edit and delete (Edit menu, Insert/A, Space/E, Delete/D, Shift+Delete): without
    // them the keys do nothing and the menu items are disabled.
    std::function<void(CGlossaristView&)> pfnAdd;
    std::function<void(CGlossaristView&)> pfnEdit;
    std::function<void(CGlossaristView&, BOOL bAsk)> pfnDelete;
    std::function<void(CGlossaristView&, BOOL bAsk)> pfnDeleteMarked;
    // The format check after an open; nothing without it.
    std::function<void(CGlossaristView&)> pfnPromptFormatUpdate;
    // After the user said Yes to updating an older dictionary (its orders and date columns
    // offer it): the update probe and, when it succeeds, the update dialog; TRUE when the probe
    // succeeded. Without it the user is only told that the dictionary needs updating.
    std::function<BOOL(CGlossaristView&)> pfnOfferFormatUpdate;
    // The search state is cleared (initial update, File Close).
    std::function<void(CGlossaristView&)> pfnResetSearch;
    // Timer ticks other than proofreading's (rapid building's timer 2000).
    std::function<void(CGlossaristView&, UINT_PTR nIDEvent)> pfnTimer;
    // The view's window is being destroyed (before the dictionary is closed).
    std::function<void(CGlossaristView&)> pfnDestroying;
};
GlossaristViewHooks& GlossaristHooks();

struct CGlossaristHookRegistration {
    explicit CGlossaristHookRegistration(const std::function<void(GlossaristViewHooks&)>& install) {
        install(GlossaristHooks());
    }
};
