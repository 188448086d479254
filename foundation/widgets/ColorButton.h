#pragma once
// A push button that shows a colour (owner-drawn).
#include "afxwin.h"

class CColorButton : public CButton
{
public:
    CColorButton();
    ~CColorButton() override;

    // Fills the item rectangle with the colour; with the focus, also frames it with the
    // current pen. A colour never set paints a blank raised button.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // Set by the owner before the button is drawn.
    COLORREF m_color;

    DECLARE_MESSAGE_MAP()
};

// The colour a button paints before its owner gave it one.
constexpr COLORREF COLORBUTTON_UNSET = 0xFFFFFFFF;
