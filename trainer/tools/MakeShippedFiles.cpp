// Writes the files the trainer ships beside its program: the Daily Pointers tips transcript
// and the quick start guide, each from a plain text kept in the project.
//   wrenfield-shipped --tips <tips.txt> <tips.trn>
//   wrenfield-shipped --guide <guide.txt> <guide.pdf>
// In the tips text a tip is one paragraph; tips are separated by empty lines. In the guide text
// a line starting with "# " is a heading, an empty line ends a paragraph, "- " starts a list item.
#include "model/TranscriptDoc.h"

#include <QApplication>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ReadLines(const char* path, bool& ok)
{
    std::ifstream in(path);
    ok = static_cast<bool>(in);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The paragraphs of a text: runs of non-empty lines joined by spaces.
std::vector<std::string> Paragraphs(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    std::string cur;
    for (const std::string& l : lines) {
        if (l.empty()) {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
            continue;
        }
        if (!cur.empty())
            cur += ' ';
        cur += l;
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

class CTipsDoc : public CTranscriptDoc
{
public:
    CTipsDoc() { m_bAutoDelete = FALSE; }
};

int WriteTips(const char* in, const char* out)
{
    bool ok = false;
    const std::vector<std::string> tips = Paragraphs(ReadLines(in, ok));
    if (!ok || tips.empty()) {
        std::fprintf(stderr, "wrenfield-shipped: no tips in %s\n", in);
        return 1;
    }
    CTipsDoc doc;
    if (!doc.DoNewDocument(0))
        return 1;
    bool first = true;
    for (const std::string& tip : tips) {
        if (!first) {
            // An empty paragraph between two tips.
            doc.AppendNewParagraph(static_cast<short>(2), 0);
            doc.AppendNewParagraph(static_cast<short>(2), 0);
        }
        first = false;
        CString text(tip.c_str());
        doc.AppendText(text, 0);
    }
    if (!doc.SaveRegularStorage(out, false, CTranscriptDoc::enSaveNormal, nullptr, nullptr)) {
        std::fprintf(stderr, "wrenfield-shipped: could not write %s\n", out);
        return 1;
    }
    return 0;
}

QString Escaped(const std::string& s)
{
    return QString::fromUtf8(s.c_str()).toHtmlEscaped();
}

int WriteGuide(const char* in, const char* out)
{
    bool ok = false;
    const std::vector<std::string> lines = ReadLines(in, ok);
    if (!ok) {
        std::fprintf(stderr, "wrenfield-shipped: cannot read %s\n", in);
        return 1;
    }
    QString html = "<html><body style=\"font-family: sans-serif; font-size: 11pt\">";
    std::string para;
    bool inList = false;
    auto flush = [&] {
        if (!para.empty())
            html += "<p>" + Escaped(para) + "</p>";
        para.clear();
    };
    for (const std::string& l : lines) {
        const bool item = l.rfind("- ", 0) == 0;
        if (inList && !item && !l.empty() && l[0] != ' ') {
            html += "</ul>";
            inList = false;
        }
        if (l.rfind("# ", 0) == 0) {
            flush();
            html += "<h2>" + Escaped(l.substr(2)) + "</h2>";
        } else if (item) {
            flush();
            if (!inList)
                html += "<ul>";
            inList = true;
            html += "<li>" + Escaped(l.substr(2)) + "</li>";
        } else if (l.empty()) {
            flush();
        } else {
            if (!para.empty())
                para += ' ';
            para += l;
        }
    }
    flush();
    if (inList)
        html += "</ul>";
    html += "</body></html>";

    QPdfWriter pdf(QString::fromLocal8Bit(out));
    pdf.setTitle("Wrenfield Quick Start Guide");
    pdf.setCreator("Wrenfield");
    pdf.setPageSize(QPageSize(QPageSize::Letter));
    pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    // The text is laid out at the screen's resolution, so its point sizes come out as written.
    pdf.setResolution(96);
    QTextDocument doc;
    doc.setHtml(html);
    doc.setPageSize(pdf.pageLayout().paintRectPixels(pdf.resolution()).size());
    doc.print(&pdf);
    if (!QFile::exists(QString::fromLocal8Bit(out))) {
        std::fprintf(stderr, "wrenfield-shipped: could not write %s\n", out);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: wrenfield-shipped --tips|--guide <text> <output>\n");
        return 2;
    }
    // Pages are measured on the printer layer and fonts come from Qt: an application, no window.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const std::string what = argv[1];
    if (what == "--tips")
        return WriteTips(argv[2], argv[3]);
    if (what == "--guide")
        return WriteGuide(argv[2], argv[3]);
    std::fprintf(stderr, "wrenfield-shipped: unknown %s\n", argv[1]);
    return 2;
}
