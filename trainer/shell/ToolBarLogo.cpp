// The logo drawn into the free end of the tool bar while the bar is at the top.
#include "MainFrm.h"
#include "WrenfieldRes.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace wrenfield {

namespace {

constexpr int kLogoWidth = 112;
constexpr int kLogoHeight = 20;

}  // namespace

QImage WrenfieldLogoImage()
{
    // Drawn without antialiasing, so the mask colour leaves no grey fringe on the bar.
    QImage logo(kLogoWidth, kLogoHeight, QImage::Format_RGB32);
    logo.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);

    // Two banks of steno keys and the thumb keys below them, one key pressed.
    const QColor outline(24, 40, 88);
    const QColor key(250, 250, 250);
    const QColor pressed(200, 60, 40);
    p.setPen(outline);
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 5; ++i) {
            p.setBrush(row == 0 && i == 2 ? pressed : key);
            p.drawRect(2 + i * 6, 1 + row * 7, 4, 5);
        }
    p.setBrush(key);
    p.drawRect(8, 15, 5, 3);
    p.setBrush(pressed);
    p.drawRect(17, 15, 5, 3);

    // The word mark beside them.
    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    const int left = 36;
    const QString word = QStringLiteral("Wrenfield");
    int size = 15;
    font.setPixelSize(size);
    while (size > 8 && QFontMetrics(font).horizontalAdvance(word) > kLogoWidth - left - 2)
        font.setPixelSize(--size);
    p.setFont(font);
    p.setPen(outline);
    p.drawText(QRect(left, 0, kLogoWidth - left, kLogoHeight), Qt::AlignLeft | Qt::AlignVCenter, word);
    return logo;
}

void CMainFrame::LoadLogo()
{
    CBitmap bitmap;
    const QImage logo = WrenfieldLogoImage();
    bitmap.CreateBitmap(logo.width(), logo.height(), 1, 32, logo.constBits());
    m_nLogoWidth = logo.width();
    m_logoImages.Create(logo.width(), logo.height(), ILC_COLORDDB | ILC_MASK, 0, 0);
    m_logoImages.Add(&bitmap, RGB(0xC0, 0xC0, 0xC0));
}

BOOL CMainFrame::DrawLogo(CDC* pDC, const CRect& rcDrawn)
{
    if (!m_bToolBarTop || m_logoImages.GetImageCount() == 0)
        return FALSE;
    CRect meter;
    m_wndToolBar.GetItemRect(m_wndToolBar.CommandToIndex(ID_AUDIO_LEVEL_METER), &meter);
    if (meter.IsRectEmpty() || rcDrawn.right <= meter.left)
        return FALSE;
    CRect client;
    m_wndToolBar.GetBarClientRect(&client);
    const int half = (client.Width() - m_nLogoWidth - meter.right) / 2;
    const int x = half < 0 ? meter.right : meter.right + half;
    return m_logoImages.Draw(pDC, 0, CPoint(x, meter.top), ILD_TRANSPARENT);
}

}  // namespace wrenfield
