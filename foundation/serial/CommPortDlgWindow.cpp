// The Qt window of the serial port's debug dialog.
#include "serial/CommPortDlg.h"

#include "ui/text.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>

namespace {

// Windows edit controls hold CR LF; Qt's hold LF.
QString ToDisplay(const CString& text)
{
    QString s = ToQt(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s;
}

CString FromDisplay(const QString& text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // CR LF was folded to LF just above, so no break gains a second CR here.
    s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return FromQt(s);
}

// Owns the dialog and passes its clicks and queued updates on to a CCommPortDlg, which is held by
// reference and must outlive this object.
class CCommPortDlgQtWindow : public ICommPortDlgWindow {
public:
    explicit CCommPortDlgQtWindow(CCommPortDlg& dlg) : m_dlg(dlg)
    {
        m_dialog = new QDialog(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
        m_dialog->setObjectName(QStringLiteral("CommPortDlg"));
        m_dialog->setWindowTitle(QStringLiteral("Comm Port"));
        m_dialog->setSizeGripEnabled(true);
        auto* layout = new QVBoxLayout(m_dialog);
        m_log = new QPlainTextEdit(m_dialog);
        m_log->setObjectName(QStringLiteral("LogText"));
        m_log->setReadOnly(true);
        m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_entry = new QPlainTextEdit(m_dialog);
        m_entry->setObjectName(QStringLiteral("ReadData"));
        m_entry->setLineWrapMode(QPlainTextEdit::NoWrap);
        auto* submit = new QPushButton(QStringLiteral("Submit Read Data"), m_dialog);
        submit->setObjectName(QStringLiteral("SubmitReadData"));
        // Stretch 3 to 1 gives the log about three quarters of the height the two text fields
        // share; the button has no stretch.
        layout->addWidget(m_log, 3);
        layout->addWidget(m_entry, 1);
        layout->addWidget(submit);
        // With m_dialog as context object the connection ends when the dialog is deleted.
        QObject::connect(submit, &QPushButton::clicked, m_dialog, [this] { m_dlg.OnBnClickedButtonSubmit(); });
        // 199 by 250 dialog units.
        QFontMetrics fm(m_dialog->font());
        // A dialog unit is a quarter of the average character width by an eighth of the character
        // height. A font 8 wide and 16 high gives 199 * 8 / 4 = 398 by 250 * 16 / 8 = 500 pixels.
        m_dialog->resize(199 * fm.averageCharWidth() / 4, 250 * fm.height() / 8);
    }

    ~CCommPortDlgQtWindow() override { Destroy(); }

    void SetLogText(const CString& text) override
    {
        if (m_dialog)
            m_log->setPlainText(ToDisplay(text));
    }
    CString GetEntryText() override { return m_dialog ? FromDisplay(m_entry->toPlainText()) : CString(); }
    void SetEntryText(const CString& text) override
    {
        if (m_dialog)
            m_entry->setPlainText(ToDisplay(text));
    }

    void PostUpdate() override
    {
        // One queued update at a time is enough: it shows the whole log as it is then.
        if (m_pending.exchange(true))
            return;
        QPointer<QDialog> target = m_dialog;
        if (!target)
            return;
        // The queued call runs on the dialog's thread once its event loop reaches it, so the
        // caller does not wait for the display.
        QMetaObject::invokeMethod(
            target,
            [this] {
                // Cleared before the log is read: an entry that arrives during OnUpdateData then
                // queues another update. Cleared afterwards, such an entry could stay unseen until
                // the next one.
                m_pending = false;
                m_dlg.OnUpdateData(WM_COMMPORT_UPDATEDATA, 0);
            },
            Qt::QueuedConnection);
    }

    void Show() override
    {
        if (m_dialog)
            m_dialog->show();
    }

    // May be called repeatedly, as by the owner and then by the destructor: deleting a null
    // pointer does nothing.
    void Destroy() override
    {
        // Queued updates addressed to the dialog are dropped with it.
        delete m_dialog.data();
        m_dialog = nullptr;
    }

private:
    CCommPortDlg& m_dlg;
    QPointer<QDialog> m_dialog;
    // Both text fields are children of the dialog and are deleted with it, but these plain
    // pointers are not reset. That is why the methods test m_dialog before using them.
    QPlainTextEdit* m_log = nullptr;
    QPlainTextEdit* m_entry = nullptr;
    std::atomic<bool> m_pending{false};
};

} // namespace

std::unique_ptr<ICommPortDlgWindow> AfxCreateCommPortDlgQtWindow(CCommPortDlg& dlg)
{
    // Widgets live on the user-interface thread of a widget application only.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The cast gives null both without an application object and for one that has no widgets.
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    return std::make_unique<CCommPortDlgQtWindow>(dlg);
}
