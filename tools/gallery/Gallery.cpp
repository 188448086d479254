#include "Gallery.h"

#include "afx/profile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTimer>

#include <cstdio>

namespace tessgallery {

namespace {

std::vector<CEntry>& Registry()
{
    static std::vector<CEntry> entries;
    return entries;
}

std::string Text(const QString& s)
{
    return s.toStdString();
}

// How a control is named in a fault: its text, else its id.
std::string NameOf(const QWidget* w)
{
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        text = g->title();
    const std::string id = std::to_string(w->property("afxID").toInt());
    std::string kind = w->metaObject()->className();
    if (text.isEmpty())
        return kind + " " + id;
    return "\"" + Text(text) + "\" (" + kind + " " + id + ")";
}

// Whether the text of a static, button or group box fits; the fault otherwise.
std::string TextFault(QWidget* w)
{
    const QFontMetrics fm(w->font());
    QStyle* style = w->style();
    auto tooWide = [&](int need, int have, int needH, int haveH) -> std::string {
        if (need > have)
            return NameOf(w) + ": text " + std::to_string(need) + " px wide in " + std::to_string(have) + " px";
        if (needH > haveH)
            return NameOf(w) + ": text " + std::to_string(needH) + " px high in " + std::to_string(haveH) + " px";
        return {};
    };
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().isEmpty())
            return {};
        const QRect cr = l->contentsRect();
        const int flags = (l->buddy() ? Qt::TextShowMnemonic : 0) | (l->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
        const QRect need = fm.boundingRect(QRect(0, 0, cr.width(), 100000), flags, l->text());
        // Lines are laid out at the font's unrounded height: allow the rounding.
        return tooWide(need.width(), cr.width(), need.height() - 1, cr.height());
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        if (g->title().isEmpty())
            return {};
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        opt.textAlignment = g->alignment();
        const QRect label = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        return tooWide(label.right() + 1, g->width(), 0, 0);
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // One line of the edit's own font, descenders included, inside its frame and margins.
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.lineWidth = e->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        opt.midLineWidth = 0;
        const QRect cr = style->subElementRect(QStyle::SE_LineEditContents, &opt, e) - e->textMargins();
        return tooWide(0, 0, fm.height(), cr.height());
    }
    auto* b = qobject_cast<QAbstractButton*>(w);
    if (b == nullptr || b->text().isEmpty())
        return {};
    if ((w->property("afxStyle").toUInt() & BS_TYPEMASK) == BS_OWNERDRAW)
        return {};
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(b))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton*>(b))
        contents = QStyle::SE_RadioButtonContents;
    const QRect cr = style->subElementRect(contents, &opt, b);
    const QSize need = fm.size(Qt::TextShowMnemonic | Qt::TextSingleLine, b->text());
    return tooWide(need.width(), cr.width(), need.height(), cr.height());
}

bool IsDropDownCombo(const QWidget* w)
{
    return w->inherits("QComboBox") && (w->property("afxStyle").toUInt() & 3) != CBS_SIMPLE;
}

// The template's rectangle of a control as far as it shows: a drop-down combo box shows its
// closed box only (the system's closed height for the font), whatever its list's length.
QRect ShownTemplateRect(const QWidget* w, QSize base)
{
    QRect r = w->property("afxTemplateRect").toRect();
    if (IsDropDownCombo(w) && base.height() > 0) {
        const int closed = QFontMetrics(w->font()).height() + 8;
        r.setHeight(std::min(r.height(), (closed * 8 + base.height() - 1) / base.height()));
    }
    return r;
}

// A control that holds others in its rectangle: a group box, a frame or rectangle static, a tab.
bool IsContainer(const QWidget* w)
{
    if (qobject_cast<const QGroupBox*>(w) || w->inherits("QTabWidget") || w->inherits("QTabBar"))
        return true;
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text().isEmpty() && l->pixmap().isNull();
    return false;
}

// Two template rectangles that share pixels where neither holds the other: a mistake of the
// template itself, which the layout only copies.
bool TemplateOverlap(const QWidget* a, const QWidget* b, QSize base)
{
    const QRect ra = ShownTemplateRect(a, base);
    const QRect rb = ShownTemplateRect(b, base);
    if (!ra.intersects(rb))
        return false;
    if (IsContainer(a) && ra.contains(rb))
        return false;
    if (IsContainer(b) && rb.contains(ra))
        return false;
    return true;
}

void CloseModal(QWidget* w)
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    if (CWnd* p = CWnd::FromWidget(w))
        p->SendMessage(WM_COMMAND, IDCANCEL, 0);
    else if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
}

// Ends a modal window nobody answers (a start-up's tips, a message box an entry's set-up
// raised): once it has stayed up for a second (an entry's own answer comes sooner), Cancel;
// when it still stays, it is ended as rejected. ticks counts the 20 ms ticks it stayed.
void EndStrayModal(QWidget* w, int& ticks)
{
    constexpr int kPatience = 50;
    ++ticks;
    if (ticks == kPatience) {
        std::fprintf(stderr, "closing \"%s\", a modal window no picture asked for\n", Text(w->windowTitle()).c_str());
        CloseModal(w);
    } else if (ticks >= 2 * kPatience) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->done(QDialog::Rejected);
        else
            w->close();
        ticks = kPatience;
    }
}

// The modal window on top, if one is shown.
QWidget* ShownModal()
{
    QWidget* w = QApplication::activeModalWidget();
    return w != nullptr && w->isVisible() ? w : nullptr;
}

}  // namespace

void Settle()
{
    QElapsedTimer t;
    t.start();
    do {
        QApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (t.elapsed() < 60);
}

const std::vector<CEntry>& Entries()
{
    return Registry();
}

CRegistration::CRegistration(const char* name, OpenFn open)
{
    Registry().push_back(CEntry{name, std::move(open)});
}

std::vector<CShot> Take(const CEntry& entry)
{
    {
        // The trainer's Daily Pointers (shipped, and copied into the lessons folder at its first
        // start) would open over every picture of the trainer at its start.
        CAppProfile trainer;
        trainer.SetRegistryKey("Veltrane");
        trainer.SetProfileName("Wrenfield");
        trainer.WriteProfileInt("TipDlg", "Startup2", 0);
    }
    CCamera camera(entry.name);
    // Any modal window the entry meets outside the camera's own shots is closed, so that the
    // gallery never waits for a user.
    QPointer<QWidget> stray;
    int strayTicks = 0;
    QTimer guard;
    guard.setInterval(20);
    QObject::connect(&guard, &QTimer::timeout, [&]() {
        if (camera.InModal())
            return;
        QWidget* w = ShownModal();
        if (w != stray) {
            stray = w;
            strayTicks = 0;
        }
        if (w != nullptr)
            EndStrayModal(w, strayTicks);
    });
    guard.start();
    entry.open(camera);
    guard.stop();
    if (camera.Shots().empty())
        camera.Shots().push_back(CShot{entry.name, QImage(), {"the entry took no picture"}});
    return camera.Shots();
}

void CCamera::Shoot(QWidget* pWindow, const char* suffix, bool bWithPopup)
{
    CShot shot;
    shot.name = suffix ? m_name + "-" + suffix : m_name;
    Settle();
    QImage image = pWindow->grab().toImage();
    QWidget* popup = bWithPopup ? QApplication::activePopupWidget() : nullptr;
    if (popup != nullptr) {
        // The pop-up is a window of its own: draw it where it stands over the window.
        const QPoint at = popup->mapToGlobal(QPoint(0, 0)) - pWindow->mapToGlobal(QPoint(0, 0));
        const QRect all = QRect(QPoint(0, 0), image.size()).united(QRect(at, popup->size()));
        QImage canvas(all.size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.drawImage(-all.topLeft(), image);
        painter.drawPixmap(at - all.topLeft(), popup->grab());
        painter.end();
        image = canvas;
    } else if (bWithPopup) {
        shot.problems.push_back("no pop-up is open");
    }
    shot.image = image;
    const std::vector<std::string> faults = CheckLayout(pWindow);
    shot.problems.insert(shot.problems.end(), faults.begin(), faults.end());
    m_shots.push_back(std::move(shot));
}

void CCamera::Modal(const std::function<void()>& run, const std::function<void(QWidget*)>& prepare, const char* suffix)
{
    QPointer<QWidget> taken, stray;
    bool bTaken = false;
    int waited = 0, strayTicks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&]() {
        QWidget* w = ShownModal();
        if (w == nullptr)
            return;
        if (bTaken && w != taken) {
            // Another modal window above or after the one taken: not the shot's, closed.
            if (w != stray) {
                stray = w;
                strayTicks = 0;
            }
            EndStrayModal(w, strayTicks);
            return;
        }
        if (!bTaken) {
            bTaken = true;
            taken = w;
            if (prepare)
                prepare(w);
            Shoot(w, suffix, QApplication::activePopupWidget() != nullptr);
            CloseModal(w);
        } else if (w == taken && ++waited > 50) {
            // It did not go on Cancel: end it.
            if (auto* d = qobject_cast<QDialog*>(w))
                d->done(QDialog::Rejected);
        }
    });
    timer.start();
    ++m_nInModal;
    run();
    --m_nInModal;
    timer.stop();
    if (!bTaken)
        m_shots.push_back(CShot{suffix ? m_name + "-" + suffix : m_name, QImage(), {"no dialog came up"}});
}

void CCamera::Window(CWnd* pWnd, const char* suffix)
{
    QWidget* w = pWnd ? pWnd->GetWidget() : nullptr;
    if (w == nullptr) {
        m_shots.push_back(CShot{suffix ? m_name + "-" + suffix : m_name, QImage(), {"no window"}});
        return;
    }
    w->show();
    Shoot(w, suffix, false);
}

void CCamera::WindowWithPopup(QWidget* pWindow, const char* suffix)
{
    Shoot(pWindow, suffix, true);
}

std::vector<std::string> CheckLayout(QWidget* pWindow)
{
    std::vector<std::string> problems;
    if (pWindow == nullptr)
        return problems;
    const QSize base = pWindow->property("afxBaseUnits").toSize();
    std::vector<QWidget*> controls;
    for (QObject* o : pWindow->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && w->isVisibleTo(pWindow) && w->property("afxTemplateRect").isValid())
            controls.push_back(w);
    }
    const QRect client = pWindow->rect();
    for (QWidget* w : controls) {
        if (std::string fault = TextFault(w); !fault.empty())
            problems.push_back(fault);
        if (!client.contains(w->geometry()))
            problems.push_back(NameOf(w) + ": outside the window");
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            if (TemplateOverlap(a, b, base))
                problems.push_back(NameOf(a) + " overlaps " + NameOf(b) + " in the template");
            else if (a->geometry().intersects(b->geometry()) &&
                     !ShownTemplateRect(a, base).intersects(ShownTemplateRect(b, base)))
                problems.push_back(NameOf(a) + " overlaps " + NameOf(b));
        }
    return problems;
}

}  // namespace tessgallery
