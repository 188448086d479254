// The up-down control: a pair of arrow buttons over a position in a range.
#include "ui/controls.h"
#include "ui/text.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Holds the position and range, and ties them to an optional buddy widget whose text can show the
// position. The arrow buttons, the buddy's Up and Down keys and CSpinButtonCtrl::Spin all go
// through Step, which asks the owner before it moves. The style is read from the afxStyle property
// at each use, so a style set after construction still counts.
class CUpDownWidget : public QWidget
{
public:
    explicit CUpDownWidget(QWidget* parent) : QWidget(parent)
    {
        setProperty("afxSpin", true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (const bool up : {true, false}) {
            auto* b = new QToolButton(this);
            b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
            b->setAutoRepeat(true);
            b->setFocusPolicy(Qt::NoFocus);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            b->setObjectName(up ? "up" : "down");
            layout->addWidget(b);
            connect(b, &QToolButton::clicked, this, [this, up]() { Step(up ? 1 : -1); });
        }
    }

    DWORD Style() const { return property("afxStyle").toUInt(); }

    // Finds the automatic buddy on first use, not in the constructor, since the style is not set
    // there yet. A buddy set through SetBuddy, even a null one, switches the search off for good.
    // If no widget comes before this one, the result is null and the next call searches again.
    QWidget* Buddy()
    {
        if (!m_buddy && !m_buddyChosen && (Style() & UDS_AUTOBUDDY) && parentWidget()) {
            // The control made just before this one.
            QWidget* previous = nullptr;
            for (QObject* o : parentWidget()->children()) {
                if (o == this)
                    break;
                if (auto* w = qobject_cast<QWidget*>(o))
                    previous = w;
            }
            Attach(previous);
        }
        return m_buddy;
    }
    void SetBuddy(QWidget* w)
    {
        if (m_buddy)
            m_buddy->removeEventFilter(this);
        Attach(w);
        m_buddyChosen = true;
    }

    // The position, read back from the buddy's text when it holds a number in range.
    int Pos()
    {
        if (!(Style() & UDS_SETBUDDYINT) || !Buddy())
            return m_pos;
        QString text;
        if (auto* e = qobject_cast<QLineEdit*>(m_buddy))
            text = e->text();
        else if (auto* p = qobject_cast<QPlainTextEdit*>(m_buddy))
            text = p->toPlainText();
        bool ok = false;
        // Grouping commas are dropped first, so "1,234" reads as 1234. Text that is empty, not a
        // number or out of range leaves m_pos as it was: with a range of 0 to 100, "250" changes
        // nothing.
        const int n = text.remove(',').trimmed().toInt(&ok);
        if (ok && n >= std::min(m_lower, m_upper) && n <= std::max(m_lower, m_upper))
            m_pos = n;
        return m_pos;
    }
    int SetPos(int n)
    {
        const int old = m_pos;
        // The range may run backwards, and std::clamp needs its low bound first, hence the min and
        // max.
        m_pos = std::clamp(n, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
        if ((Style() & UDS_SETBUDDYINT) && Buddy()) {
            const QString text = QString::number(m_pos);
            if (auto* e = qobject_cast<QLineEdit*>(m_buddy))
                e->setText(text);
            else if (auto* p = qobject_cast<QPlainTextEdit*>(m_buddy))
                p->setPlainText(text);
        }
        return old;
    }
    void SetRange(int lower, int upper)
    {
        m_lower = lower;
        m_upper = upper;
        m_pos = std::clamp(m_pos, std::min(lower, upper), std::max(lower, upper));
    }
    void Range(int& lower, int& upper) const
    {
        lower = m_lower;
        upper = m_upper;
    }
    // The up arrow moves from the lower toward the upper end of the range.
    void Step(int direction)
    {
        // The owner is asked first and the range and position are read afterwards, so changes it
        // makes while handling the message count in this step.
        if (NotifyDelta(direction))
            return;
        const int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
        // With a range of 0 to 100, up from 50 gives 51; with 100 to 0 it gives 49. Up from 100 in
        // the first gives 101, which wraps to 0 under UDS_WRAP and otherwise stays at 100.
        int next = Pos() + (m_upper >= m_lower ? direction : -direction);
        if (next > hi)
            next = (Style() & UDS_WRAP) ? lo : hi;
        if (next < lo)
            next = (Style() & UDS_WRAP) ? hi : lo;
        SetPos(next);
    }

protected:
    // UDS_ARROWKEYS: the Up and Down keys in the buddy press the arrows.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_buddy && e->type() == QEvent::KeyPress && (Style() & UDS_ARROWKEYS)) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                Step(key == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
        return QWidget::eventFilter(watched, e);
    }

private:
    // UDN_DELTAPOS to the owner; true when it keeps the position.
    bool NotifyDelta(int direction)
    {
        CWnd* owner = nullptr;
        for (QWidget* p = parentWidget(); p && !owner; p = p->parentWidget())
            owner = CWnd::FromWidget(p);
        if (owner == nullptr)
            return false;
        NMUPDOWN nm;
        CWnd* self = CWnd::FromWidget(this);
        nm.hdr.hwndFrom = self ? self->m_hWnd : nullptr;
        nm.hdr.idFrom = static_cast<UINT_PTR>(property("afxID").toInt());
        nm.hdr.code = UDN_DELTAPOS;
        nm.iPos = Pos();
        nm.iDelta = direction;
        // nm lives on this stack frame, so the owner may use the pointer only while it handles the
        // message.
        return owner->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) != 0;
    }

    void Attach(QWidget* w)
    {
        m_buddy = w;
        if (w)
            w->installEventFilter(this);
    }

    // Turns null by itself when the buddy is destroyed, so no stale pointer is used.
    QPointer<QWidget> m_buddy;
    bool m_buddyChosen = false;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
};

// The class has no Q_OBJECT macro, so qobject_cast cannot pick it out; a widget of another kind,
// or none, gives null.
CUpDownWidget* UpDownOf(QWidget* w)
{
    return dynamic_cast<CUpDownWidget*>(w);
}

}  // namespace

QWidget* AfxCreateSpinWidget(QWidget* parent)
{
    return new CUpDownWidget(parent);
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
    if (auto* w = UpDownOf(m_widget))
        w->SetRange(nLower, nUpper);
}

void CSpinButtonCtrl::GetRange32(int& nLower, int& nUpper) const
{
    nLower = nUpper = 0;
    if (auto* w = UpDownOf(m_widget))
        w->Range(nLower, nUpper);
}

int CSpinButtonCtrl::SetPos(int nPos)
{
    auto* w = UpDownOf(m_widget);
    return w ? w->SetPos(nPos) : 0;
}

int CSpinButtonCtrl::GetPos() const
{
    auto* w = UpDownOf(m_widget);
    return w ? w->Pos() : 0;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    // Taken before the switch, since afterwards the old buddy can no longer be found.
    CWnd* old = GetBuddy();
    if (auto* w = UpDownOf(m_widget))
        w->SetBuddy(pWndBuddy ? pWndBuddy->GetWidget() : nullptr);
    return old;
}

CWnd* CSpinButtonCtrl::GetBuddy() const
{
    auto* w = UpDownOf(m_widget);
    QWidget* buddy = w ? w->Buddy() : nullptr;
    if (!buddy)
        return nullptr;
    const QVariant id = buddy->property("afxID");
    CWnd* parent = GetParent();
    return id.isValid() && parent ? parent->GetDlgItem(id.toInt()) : CWnd::FromWidget(buddy);
}

// Takes single steps, not one jump: -3 presses down three times, and the owner can refuse each one
// separately. Zero does nothing.
void CSpinButtonCtrl::Spin(int nSteps)
{
    auto* w = UpDownOf(m_widget);
    for (int i = 0; w && i < std::abs(nSteps); ++i)
        w->Step(nSteps > 0 ? 1 : -1);
}
