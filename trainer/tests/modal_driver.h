#pragma once
// Acts on the next modal dialog of type T once it runs, as the user would.
#include "ui/dialog.h"

#include <QTimer>

#include <functional>
#include <memory>

namespace wren {

template <class T>
void OnModal(std::function<void(T&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act]() {
        if (auto* dlg = dynamic_cast<T*>(CDialog::GetRunningModal())) {
            timer->stop();
            timer->deleteLater();
            act(*dlg);
        }
    });
    timer->start();
}

// Sets a control's text as typed.
inline void Type(CDialog& dlg, int nID, const char* text)
{
    if (CWnd* w = dlg.GetDlgItem(nID))
        w->SetWindowText(text);
}

}  // namespace wren
