// The trackbar and the progress bar.
#include "ui/controls.h"

#include <QProgressBar>
#include <QSlider>

#include <algorithm>

namespace {

// The search starts at the parent, so a widget is not reported as its own owner.
CWnd* OwnerOf(QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (CWnd* pWnd = CWnd::FromWidget(p))
            return pWnd;
    return nullptr;
}

// Tells the owner that the control redrew (NM_CUSTOMDRAW), as the system's trackbar does
// whenever its thumb moves.
void NotifyCustomDraw(QSlider* s)
{
    CWnd* owner = OwnerOf(s);
    if (owner == nullptr)
        return;
    // The header lives on this stack frame, so a handler must not keep the pointer after it
    // returns.
    NMHDR hdr;
    CWnd* self = CWnd::FromWidget(s);
    hdr.hwndFrom = self ? self->m_hWnd : nullptr;
    hdr.idFrom = static_cast<UINT_PTR>(s->property("afxID").toInt());
    hdr.code = NM_CUSTOMDRAW;
    owner->SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

}  // namespace

QWidget* AfxCreateTrackbarWidget(DWORD dwStyle, QWidget* parent)
{
    auto* s = new QSlider((dwStyle & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    s->setRange(0, 100);
    s->setTickPosition((dwStyle & TBS_NOTICKS) ? QSlider::NoTicks : QSlider::TicksBelow);
    // A vertical trackbar has its minimum at the top, as the system's does.
    if (dwStyle & TBS_VERT)
    {
        s->setInvertedAppearance(true);
        s->setInvertedControls(true);
    }
    // The signal fires on changes made by SetPos or SetRange as well as by the user, but not when
    // the value stays the same. With s as context the connection ends with the slider.
    QObject::connect(s, &QSlider::valueChanged, s, [s]() { NotifyCustomDraw(s); });
    return s;
}

QWidget* AfxCreateProgressWidget(QWidget* parent)
{
    auto* p = new QProgressBar(parent);
    p->setRange(0, 100);
    // A new QProgressBar holds -1, its reset state.
    p->setValue(0);
    p->setTextVisible(false);
    return p;
}

namespace {
QSlider* SliderOf(QWidget* w) { return qobject_cast<QSlider*>(w); }
QProgressBar* BarOf(QWidget* w) { return qobject_cast<QProgressBar*>(w); }
}  // namespace

// Reversed ends are swapped, so (10, 0) gives 0 to 10; Qt alone would reduce that to the single
// value 10.
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL)
{
    if (auto* s = SliderOf(m_widget))
        s->setRange(std::min(nMin, nMax), std::max(nMin, nMax));
}

int CSliderCtrl::GetRangeMin() const
{
    auto* s = SliderOf(m_widget);
    return s ? s->minimum() : 0;
}

int CSliderCtrl::GetRangeMax() const
{
    auto* s = SliderOf(m_widget);
    return s ? s->maximum() : 0;
}

void CSliderCtrl::SetPos(int nPos)
{
    if (auto* s = SliderOf(m_widget))
        s->setValue(nPos);
}

int CSliderCtrl::GetPos() const
{
    auto* s = SliderOf(m_widget);
    return s ? s->value() : 0;
}

// If the current value falls outside the new range, Qt resets the bar, which puts its value one
// below the minimum. SetPos and GetPos allow for that.
void CProgressCtrl::SetRange32(int nLower, int nUpper)
{
    if (auto* p = BarOf(m_widget))
        p->setRange(std::min(nLower, nUpper), std::max(nLower, nUpper));
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    auto* p = BarOf(m_widget);
    nLower = p ? p->minimum() : 0;
    nUpper = p ? p->maximum() : 0;
}

int CProgressCtrl::SetPos(int nPos)
{
    auto* p = BarOf(m_widget);
    if (p == nullptr)
        return 0;
    // A reset bar of 0 to 100 holds -1; its old position is reported as 0.
    const int old = p->value() < p->minimum() ? p->minimum() : p->value();
    // QProgressBar ignores a value outside its range, so 150 on a bar of 0 to 100 must be cut to
    // 100 to show as full.
    p->setValue(std::clamp(nPos, p->minimum(), p->maximum()));
    return old;
}

int CProgressCtrl::GetPos() const
{
    auto* p = BarOf(m_widget);
    return p ? std::max(p->value(), p->minimum()) : 0;
}
