#include "afxwin.h"

#include "tess_test.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

HGLOBAL Block(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes.size());
    if (!bytes.empty()) {
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
    }
    return h;
}

std::string Bytes(HGLOBAL h)
{
    const auto* p = static_cast<const char*>(GlobalLock(h));
    std::string s = p ? std::string(p, GlobalSize(h)) : std::string();
    GlobalUnlock(h);
    return s;
}

// Puts the blocks on the clipboard as one program's copy.
void Put(std::initializer_list<std::pair<UINT, std::string>> formats)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    for (const auto& [format, bytes] : formats)
        ASSERT_NE(SetClipboardData(format, Block(bytes)), nullptr);
    ASSERT_TRUE(CloseClipboard());
}

std::string Get(UINT format)
{
    EXPECT_TRUE(OpenClipboard(nullptr));
    HGLOBAL h = GetClipboardData(format);
    std::string s = h ? Bytes(h) : std::string("<none>");
    CloseClipboard();
    return s;
}

}  // namespace

TEST(Clipboard, TextIsWindows1252WithCrLfAndPlainTextForOthers)
{
    // "Müller" in Windows-1252, two lines.
    Put({{CF_TEXT, std::string("M\xFCller\r\nline 2", 14) + '\0'}});
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("Müller\nline 2"));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(Get(CF_TEXT), std::string("M\xFCller\r\nline 2", 14) + '\0');
    const std::string wide = Get(CF_UNICODETEXT);
    ASSERT_EQ(wide.size(), 30u);
    EXPECT_EQ(static_cast<unsigned char>(wide[2]), 0xFCu);

    // Text another program copied: LF line ends come back as CR LF, letters outside the code
    // page as "?"; the text ends at its zero byte.
    QApplication::clipboard()->setText(QString::fromUtf8("a\nb\r\nΩ"));
    EXPECT_EQ(Get(CF_TEXT), std::string("a\r\nb\r\n?") + '\0');
}

TEST(Clipboard, RichTextAndPrivateFormatsKeepTheirBytes)
{
    const UINT rtf = RegisterClipboardFormat("Rich Text Format");
    const UINT info = RegisterClipboardFormat("DocTranInfo");
    EXPECT_GE(rtf, 0xC000u);
    EXPECT_NE(rtf, info);
    EXPECT_EQ(RegisterClipboardFormat("rich text FORMAT"), rtf);
    char name[8];
    EXPECT_EQ(GetClipboardFormatName(info, name, sizeof name), 7);
    EXPECT_STREQ(name, "DocTran");

    const std::string rtfText = "{\\rtf1\\ansi M\\'fcller\\par}";
    const std::string record("\x01\x00\x00\x00\xFF\x7F", 6);
    Put({{rtf, rtfText}, {info, record}, {CF_TEXT, std::string("M\xFCller", 6) + '\0'}});

    // Other programs see RTF and text; the private format under its registered name.
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->data("text/rtf").toStdString(), rtfText);
    EXPECT_TRUE(mime->hasFormat("application/x-qt-windows-mime;value=\"DocTranInfo\""));

    EXPECT_TRUE(IsClipboardFormatAvailable(rtf));
    EXPECT_TRUE(IsClipboardFormatAvailable(info));
    EXPECT_EQ(Get(rtf), rtfText);
    EXPECT_EQ(Get(info), record);
    EXPECT_EQ(Get(CF_TEXT), std::string("M\xFCller", 6) + '\0');

    // A new copy replaces every format.
    Put({{CF_TEXT, std::string("x") + '\0'}});
    EXPECT_FALSE(IsClipboardFormatAvailable(info));
    EXPECT_FALSE(IsClipboardFormatAvailable(rtf));
    EXPECT_EQ(Get(info), "<none>");
    EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormat("Never Put There")));
}

TEST(Clipboard, OpeningAndOwnershipRules)
{
    CWnd a, b;
    ASSERT_TRUE(a.Create(nullptr, "a", 0, CRect(0, 0, 10, 10), nullptr, 0));
    ASSERT_TRUE(b.Create(nullptr, "b", 0, CRect(0, 0, 10, 10), nullptr, 0));
    // Nothing works on a closed clipboard.
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    HGLOBAL h = Block(std::string("x") + '\0');
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);

    ASSERT_TRUE(a.OpenClipboard());
    EXPECT_FALSE(b.OpenClipboard());
    // Data goes on only after EmptyClipboard, and only in a known format.
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(0xBFFF, h), nullptr);
    EXPECT_NE(SetClipboardData(CF_TEXT, h), nullptr);
    // The block belongs to the clipboard now: it is no longer a block of the caller.
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(b.OpenClipboard());
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
}

TEST(GlobalMemory, BlocksGrowZeroedAndRefuseUnknownHandles)
{
    HGLOBAL h = GlobalAlloc(GHND, 4);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Bytes(h), std::string(4, '\0'));
    std::memcpy(GlobalLock(h), "abcd", 4);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalReAlloc(h, 4096 + 4, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 4100u);
    EXPECT_EQ(Bytes(h).substr(0, 6), std::string("abcd\0\0", 6));
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalAlloc(GHND, SIZE_T(1) << 40), nullptr);
}
