#pragma once
// Command targets and message tables: each class keeps one static table of
// handlers, chained to its base class's table.

#include "afx.h"

#include <functional>
#include <vector>

// Window messages used by the framework.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Command notification codes passed to OnCmdMsg.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

// Control notification codes.
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_EDITUPDATE = 6;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT CBN_SELENDOK = 9;

// WM_NOTIFY: the header every notification record starts with, and the common codes.
struct NMHDR
{
    void* hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
using LPNMHDR = NMHDR*;
constexpr UINT NM_FIRST = 0u;
constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12u;

// What OnCmdMsg carries for a WM_NOTIFY notification (pExtra).
struct AFX_NOTIFY
{
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

class CCmdTarget;
class CCmdUI;

// Filled in by OnCmdMsg when it is asked only whether a command has a handler.
struct AFX_CMDHANDLERINFO
{
    CCmdTarget* pTarget = nullptr;
};

// One row of a message table. A handler receives the target, the message
// parameters and, for commands, the command id; it answers the result.
struct AFX_MSGMAP_ENTRY
{
    enum Kind { Message, Command, CommandRange, UpdateUI, UpdateUIRange, Notify };
    Kind kind;
    UINT nMessage;   // window message (Message) or notification code (Notify)
    UINT nID;        // first command or control id
    UINT nLastID;    // last id of a range
    std::function<LRESULT(CCmdTarget*, UINT nID, WPARAM, LPARAM, void* pExtra)> handler;
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    std::vector<AFX_MSGMAP_ENTRY> entries;
};

class CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Runs the handler of a command (nCode CN_COMMAND), an update handler
    // (CN_UPDATE_COMMAND_UI, pExtra the CCmdUI) or a control notification
    // (nCode the notification). TRUE when this target handled it. With pHandlerInfo
    // a command is only looked up: the info names the target that would run it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // Finds the handler of a window message in the table chain.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage) const;

    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_MSGMAP* GetThisMessageMap();

};

// Enables, checks or renames one command's user-interface item.
class CCmdUI
{
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);

    // Asks the target for an update handler; without one, an item whose command
    // has no handler either is disabled when bDisableIfNoHndler.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
    void ContinueRouting() { m_bContinueRouting = TRUE; }
};

// Builds message-table rows from member functions of class T.
namespace afxmap {

template <class T>
AFX_MSGMAP_ENTRY Command(UINT nID, void (T::*pfn)())
{
    return {AFX_MSGMAP_ENTRY::Command, WM_COMMAND, nID, nID,
            [pfn](CCmdTarget* p, UINT, WPARAM, LPARAM, void*) -> LRESULT {
                (static_cast<T*>(p)->*pfn)();
                return 1;
            }};
}

template <class T>
AFX_MSGMAP_ENTRY CommandRange(UINT nFirst, UINT nLast, void (T::*pfn)(UINT))
{
    return {AFX_MSGMAP_ENTRY::CommandRange, WM_COMMAND, nFirst, nLast,
            [pfn](CCmdTarget* p, UINT nID, WPARAM, LPARAM, void*) -> LRESULT {
                (static_cast<T*>(p)->*pfn)(nID);
                return 1;
            }};
}

template <class T>
AFX_MSGMAP_ENTRY UpdateUI(UINT nID, void (T::*pfn)(CCmdUI*))
{
    return {AFX_MSGMAP_ENTRY::UpdateUI, WM_COMMAND, nID, nID,
            [pfn](CCmdTarget* p, UINT, WPARAM, LPARAM, void* pExtra) -> LRESULT {
                (static_cast<T*>(p)->*pfn)(static_cast<CCmdUI*>(pExtra));
                return 1;
            }};
}

template <class T>
AFX_MSGMAP_ENTRY UpdateUIRange(UINT nFirst, UINT nLast, void (T::*pfn)(CCmdUI*))
{
    return {AFX_MSGMAP_ENTRY::UpdateUIRange, WM_COMMAND, nFirst, nLast,
            [pfn](CCmdTarget* p, UINT, WPARAM, LPARAM, void* pExtra) -> LRESULT {
                (static_cast<T*>(p)->*pfn)(static_cast<CCmdUI*>(pExtra));
                return 1;
            }};
}

template <class T>
AFX_MSGMAP_ENTRY Notify(UINT nCode, UINT nID, void (T::*pfn)())
{
    return {AFX_MSGMAP_ENTRY::Notify, nCode, nID, nID,
            [pfn](CCmdTarget* p, UINT, WPARAM, LPARAM, void*) -> LRESULT {
                (static_cast<T*>(p)->*pfn)();
                return 1;
            }};
}

template <class T>
AFX_MSGMAP_ENTRY NotifyEx(UINT nCode, UINT nID, void (T::*pfn)(NMHDR*, LRESULT*))
{
    return {AFX_MSGMAP_ENTRY::Notify, nCode, nID, nID,
            [pfn](CCmdTarget* p, UINT, WPARAM, LPARAM, void* pExtra) -> LRESULT {
                auto* n = static_cast<AFX_NOTIFY*>(pExtra);
                if (n == nullptr)
                    return 0;
                (static_cast<T*>(p)->*pfn)(n->pNMHDR, n->pResult);
                return 1;
            }};
}

template <class T>
AFX_MSGMAP_ENTRY Message(UINT nMessage, LRESULT (T::*pfn)(WPARAM, LPARAM))
{
    return {AFX_MSGMAP_ENTRY::Message, nMessage, 0, 0,
            [pfn](CCmdTarget* p, UINT, WPARAM w, LPARAM l, void*) -> LRESULT {
                return (static_cast<T*>(p)->*pfn)(w, l);
            }};
}

template <class T>
AFX_MSGMAP_ENTRY Timer(void (T::*pfn)(UINT_PTR))
{
    return {AFX_MSGMAP_ENTRY::Message, WM_TIMER, 0, 0,
            [pfn](CCmdTarget* p, UINT, WPARAM w, LPARAM, void*) -> LRESULT {
                (static_cast<T*>(p)->*pfn)(static_cast<UINT_PTR>(w));
                return 0;
            }};
}

}  // namespace afxmap

#define DECLARE_MESSAGE_MAP()                                   \
protected:                                                      \
    static const AFX_MSGMAP* GetThisMessageMap();               \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                          \
    const AFX_MSGMAP* theClass::GetMessageMap() const                   \
    {                                                                   \
        return GetThisMessageMap();                                     \
    }                                                                   \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                     \
    {                                                                   \
        using ThisClass [[maybe_unused]] = theClass;                    \
        using TheBaseClass = baseClass;                                 \
        static const AFX_MSGMAP messageMap{&TheBaseClass::GetThisMessageMap, {

#define END_MESSAGE_MAP() \
        }};               \
        return &messageMap; \
    }

#define ON_COMMAND(id, memberFxn) afxmap::Command<ThisClass>((id), memberFxn),
#define ON_COMMAND_RANGE(id, idLast, memberFxn) afxmap::CommandRange<ThisClass>((id), (idLast), memberFxn),
#define ON_UPDATE_COMMAND_UI(id, memberFxn) afxmap::UpdateUI<ThisClass>((id), memberFxn),
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
    afxmap::UpdateUIRange<ThisClass>((id), (idLast), memberFxn),
#define ON_CONTROL(code, id, memberFxn) afxmap::Notify<ThisClass>((code), (id), memberFxn),
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_NOTIFY(code, id, memberFxn) afxmap::NotifyEx<ThisClass>((code), (id), memberFxn),
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_MESSAGE(message, memberFxn) afxmap::Message<ThisClass>((message), memberFxn),
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
    afxmap::Message<ThisClass>((nMessageVariable), memberFxn),
#define ON_WM_TIMER() afxmap::Timer<ThisClass>(&ThisClass::OnTimer),
