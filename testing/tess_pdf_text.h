#pragma once
// A PDF read back with pdftotext: the text of each page, and the words of each page with their
// boxes (pdftotext -bbox, in points from the page's top left).
#include <cstdio>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace tesstest {

// What a shell command writes to its standard output.
inline std::string Shell(const std::string& cmd)
{
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// The text of each page, pdftotext's pages split at their form feeds; mode is its layout option
// ("-raw": in drawing order, "-layout": as laid out).
inline std::vector<std::string> PdfPageTexts(const std::string& pdf, const char* mode = "-raw")
{
    const std::string out = Shell("pdftotext -q " + std::string(mode) + " '" + pdf + "' - 2>/dev/null");
    std::vector<std::string> pages;
    std::size_t start = 0;
    for (std::size_t ff; (ff = out.find('\f', start)) != std::string::npos; start = ff + 1)
        pages.push_back(out.substr(start, ff - start));
    return pages;
}

// A word of a PDF page: its text and box in points.
struct Word
{
    std::string text;
    double xMin, yMin, xMax, yMax;
};
struct PdfPage
{
    double width = 0, height = 0;
    std::vector<Word> words;
};

// A word's text as pdftotext -bbox writes it, its XML character entities read back.
inline std::string XmlText(const std::string& text)
{
    static const std::pair<const char*, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool matched = false;
        for (const auto& [name, c] : entities)
            if (text.compare(i, std::char_traits<char>::length(name), name) == 0) {
                out += c;
                i += std::char_traits<char>::length(name);
                matched = true;
                break;
            }
        if (!matched)
            out += text[i++];
    }
    return out;
}

inline std::vector<PdfPage> ReadPdf(const std::string& pdf)
{
    const std::string out = Shell("pdftotext -q -bbox '" + pdf + "' - 2>/dev/null");
    std::vector<PdfPage> pages;
    static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re");
    static const std::regex word(
        R"re(<word xMin="([0-9.-]+)" yMin="([0-9.-]+)" xMax="([0-9.-]+)" yMax="([0-9.-]+)">([^<]*)</word>)re");
    std::size_t at = 0;
    while (true) {
        const std::size_t p = out.find("<page ", at);
        if (p == std::string::npos)
            break;
        std::size_t end = out.find("</page>", p);
        if (end == std::string::npos)
            end = out.size();
        const std::string chunk = out.substr(p, end - p);
        std::smatch m;
        PdfPage pg;
        if (std::regex_search(chunk, m, page)) {
            pg.width = std::stod(m[1]);
            pg.height = std::stod(m[2]);
        }
        for (auto it = std::sregex_iterator(chunk.begin(), chunk.end(), word); it != std::sregex_iterator(); ++it)
            pg.words.push_back({XmlText((*it)[5]), std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                                std::stod((*it)[4])});
        pages.push_back(pg);
        at = end;
    }
    return pages;
}

}  // namespace tesstest
