#pragma once
// The lines of a listing as they arrive, within bounds. A line longer than the length limit is
// dropped whole (and counted). The stream is cut, and takes nothing more, when bytes arrive after
// the last line it keeps, when a line runs on past the run limit, when more bytes than the byte
// limit arrive, or when the caller cuts it (a time limit): the whole lines before the cut are
// kept, the line in progress is dropped, and CutBy says why.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace nsFTP {

class CLineStream {
public:
    CLineStream(std::size_t maxLineLength, std::size_t maxLines, std::size_t maxLineRun = SIZE_MAX,
                std::size_t maxBytes = SIZE_MAX)
        : m_maxLineLength(maxLineLength), m_maxLines(maxLines), m_maxLineRun(maxLineRun), m_maxBytes(maxBytes) {}

    // Takes received bytes; false once the stream is cut (the rest should not be sent). A block
    // that ends with the last line the stream keeps is taken whole: only a byte after it cuts.
    bool Write(const unsigned char* data, std::size_t size) {
        for (std::size_t i = 0; i < size && !Cut(); ++i) {
            if (m_count >= m_maxLines) {
                CutAt("it has more than " + std::to_string(m_maxLines) + " lines");
            } else if (++m_bytes > m_maxBytes) {
                CutAt("the server sent more than " + std::to_string(m_maxBytes) + " bytes");
            } else if (data[i] == '\n') {
                EndLine();
            } else if (++m_run > m_maxLineRun) {
                CutAt("the server sent a line longer than " + std::to_string(m_maxLineRun) + " bytes");
            } else if (m_current.size() < m_maxLineLength) {
                m_current += static_cast<char>(data[i]);
            } else {
                m_tooLong = true;
            }
        }
        return !Cut();
    }
    // Cuts the stream from outside (the line in progress is dropped).
    void CutAt(const std::string& why) {
        if (Cut()) return;
        m_cut = why;
        m_current.clear();
        m_tooLong = false;
    }
    // The next whole line without its "\n" (a "\r" before it is left for the line parser, which
    // takes one line end off). A last line without "\n" counts too, unless the stream was cut.
    bool GetNextLine(std::string& line) {
        if (!Cut() && (!m_current.empty() || m_tooLong)) EndLine();
        if (m_lines.empty()) return false;
        line = std::move(m_lines.front());
        m_lines.pop_front();
        return true;
    }
    bool Full() const { return m_count >= m_maxLines; }
    // The stream took less than was sent; CutBy says why (empty while it was not cut).
    bool Cut() const { return !m_cut.empty(); }
    const std::string& CutBy() const { return m_cut; }
    // Lines kept, and lines dropped for their length.
    std::size_t Lines() const { return m_count; }
    std::size_t LongLines() const { return m_longLines; }

private:
    void EndLine() {
        if (m_tooLong) ++m_longLines;
        if (!m_tooLong && m_count < m_maxLines) {
            m_lines.push_back(std::move(m_current));
            ++m_count;
        }
        m_current.clear();
        m_tooLong = false;
        m_run = 0;
    }

    std::size_t m_maxLineLength;
    std::size_t m_maxLines;
    std::size_t m_maxLineRun;
    std::size_t m_maxBytes;
    std::size_t m_bytes = 0;
    std::size_t m_run = 0;
    std::string m_cut;
    std::deque<std::string> m_lines;
    std::string m_current;
    bool m_tooLong = false;
    std::size_t m_longLines = 0;
    std::size_t m_count = 0;
};

}  // namespace nsFTP
