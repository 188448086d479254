#pragma once
// The Qt widgets behind the controls (private to the window layer): static texts with
// mnemonics, combo boxes of the three styles, edits that keep to their styles and to the code
// page, and the tab stops of list boxes.
#include "ui/controls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>

#include <vector>

class QListView;

// The next control after pWidget in tab order that takes the focus now (visible, enabled,
// reached by Tab), searching its siblings in creation order and wrapping around; or nullptr.
QWidget* AfxNextTabControl(QWidget* pWidget);
// Gives a control the focus as the dialog manager does: an edit gets its text selected.
void AfxFocusControl(QWidget* pWidget);

class CAfxLabel : public QLabel
{
public:
    CAfxLabel(const QString& text, DWORD dwStyle, QWidget* parent);

protected:
    bool event(QEvent* e) override;
};

// What typing may do to an edit: characters of the code page only, digits only (ES_NUMBER),
// case folded (ES_UPPERCASE / ES_LOWERCASE), at most the limit. Text set by the program is
// not checked, as with the system's edit control.
class CEditInputRules
{
public:
    explicit CEditInputRules(DWORD dwStyle) : m_dwStyle(dwStyle) {}
    // The typed or pasted text as the edit takes it, or FALSE when it is refused.
    BOOL Accept(QString& text) const;
    DWORD m_dwStyle;
    int m_nLimit = 0;  // characters; 0 for no limit of ours
};

class CAfxLineEdit : public QLineEdit
{
public:
    CAfxLineEdit(DWORD dwStyle, QWidget* parent);
    CEditInputRules& Rules() { return m_rules; }
    const CEditInputRules& Rules() const { return m_rules; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    CEditInputRules m_rules;
};

class CAfxTextEdit : public QPlainTextEdit
{
public:
    CAfxTextEdit(const QString& text, DWORD dwStyle, QWidget* parent);
    CEditInputRules& Rules() { return m_rules; }
    const CEditInputRules& Rules() const { return m_rules; }
    // Length as the system counts it: a line break is CR LF.
    int TextLength() const;

protected:
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Inserts typed or pasted text when the rules and the limit let it in; FALSE otherwise
    // (with a beep for a character the rules refuse, quietly at the limit).
    bool Insert(QString text);
    CEditInputRules m_rules;
};

// A list box: scroll bars as its style asks, tab stops with LBS_USETABSTOPS, and whole rows
// only unless LBS_NOINTEGRALHEIGHT (its height follows its font).
class CAfxListBox : public QListWidget
{
public:
    CAfxListBox(DWORD dwStyle, QWidget* parent);
    void SetControlRect(const QRect& rc);

protected:
    void changeEvent(QEvent* e) override;

private:
    void FitHeight();
    bool m_bIntegral;
    int m_nRequestedHeight = -1;
};

class CAfxComboBox : public QComboBox
{
public:
    CAfxComboBox(DWORD dwStyle, QWidget* parent);
    bool IsSimple() const { return m_list != nullptr; }
    void SetControlRect(const QRect& rc);
    // The list of a simple combo box (always shown), or nullptr.
    QListView* SimpleList() const { return m_list; }
    // Shows the current item in a simple combo box's list (also after changes the program made
    // with the combo box's signals blocked).
    void SyncList();
    void showPopup() override;

protected:
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void LayoutSimple();
    int ClosedHeight() const;
    QListView* m_list = nullptr;
    int m_nListHeight = 0;  // pixels the dropped list may take
    int m_nRequestedHeight = -1;  // a simple combo box's template height
    bool m_bIntegral = true;
    bool m_bPlaced = false;  // placed on a rectangle: its closed height follows its font
    bool m_bLayingOut = false;
};

// Draws list items with their tabs expanded to the list's tab stops.
class CAfxTabStopDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Stops in dialog units of the list's font; empty for every 32 units.
    void SetStops(std::vector<int> stops) { m_stops = std::move(stops); }
    const std::vector<int>& Stops() const { return m_stops; }
    // The x of the stop after x (pixels from the text's left edge) for a font's average width.
    int NextStop(int x, int nAveCharWidth) const;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::vector<int> m_stops;
};
