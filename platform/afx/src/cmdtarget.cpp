/*
 * Finds the handler for a command by walking message maps from the object's own class towards its
 * bases, so a derived entry hides a base entry for the same command. OnCmdMsg can run the handler
 * or, given an info record, only report that one exists. CCmdUI::DoUpdate relies on both uses: it
 * first asks for an update handler, then enables or disables the item by whether a command handler
 * exists.
 */
#include "afx/cmdtarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // Ends the chain: it has no entries and no base function, so the walks stop here.
    static const AFX_MSGMAP map{nullptr, {}};
    return &map;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY& e : map->entries) {
            // Both ends of the range are included; a single command has nID equal to nLastID.
            if (nID < e.nID || nID > e.nLastID)
                continue;
            bool match = false;
            switch (e.kind) {
            case AFX_MSGMAP_ENTRY::Command:
            case AFX_MSGMAP_ENTRY::CommandRange:
                match = nCode == CN_COMMAND;
                break;
            case AFX_MSGMAP_ENTRY::UpdateUI:
            case AFX_MSGMAP_ENTRY::UpdateUIRange:
                match = nCode == CN_UPDATE_COMMAND_UI;
                break;
            case AFX_MSGMAP_ENTRY::Notify:
                match = nCode == static_cast<int>(e.nMessage);
                break;
            case AFX_MSGMAP_ENTRY::Message:
            // These kinds do not match a command here; they are found through FindEntry or
            // FindMessageEntry.
            case AFX_MSGMAP_ENTRY::NotifyHdr:
            case AFX_MSGMAP_ENTRY::Reflect:
                break;
            }
            if (!match)
                continue;
            // A caller that passes pHandlerInfo wants only the answer, so the handler must not
            // run.
            if (pHandlerInfo != nullptr) {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            if (nCode == CN_UPDATE_COMMAND_UI) {
                CCmdUI* pCmdUI = static_cast<CCmdUI*>(pExtra);
                // Cleared before the call so that the handler can set it again to decline. The
                // result is then FALSE, and base maps are not tried. For this code pExtra must
                // point to a CCmdUI.
                pCmdUI->m_bContinueRouting = FALSE;
                e.handler(this, nID, 0, 0, pExtra);
                return !pCmdUI->m_bContinueRouting;
            }
            e.handler(this, nID, 0, 0, pExtra);
            return TRUE;
        }
    }
    return FALSE;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY& e : map->entries)
            if (e.kind == AFX_MSGMAP_ENTRY::Message && e.nMessage == nMessage)
                return &e;
    return nullptr;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(AFX_MSGMAP_ENTRY::Kind kind, UINT nMessage, UINT nID) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY& e : map->entries)
            if (e.kind == kind && e.nMessage == nMessage && nID >= e.nID && nID <= e.nLastID)
                return &e;
    return nullptr;
}

void CCmdUI::Enable(BOOL)
{
    // Records only that a handler made a choice, which keeps DoUpdate from applying its default.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int) {}

void CCmdUI::SetRadio(BOOL bOn)
{
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR) {}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (pTarget == nullptr)
        return FALSE;
    m_bEnableChanged = FALSE;
    if (pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr))
        return TRUE;
    BOOL bHandled = FALSE;
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        // Passing info makes this a query, so updating an item never carries out its command.
        const BOOL bHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(bHandler);
        bHandled = TRUE;
    }
    return bHandled;
}
