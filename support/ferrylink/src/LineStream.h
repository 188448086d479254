#pragma once
// The lines of a listing as they arrive, within limits: a line longer than the limit is
// dropped whole, and once the line count is reached the stream takes nothing more. A line that
// runs on past the run limit, or more bytes in all than the byte limit, break the stream: it
// takes nothing more and the listing is to be treated as failed.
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

    // Takes received bytes; false once the stream is full (the rest should not be sent).
    bool Write(const unsigned char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            if (Full()) m_overflow = true;
            if (Full() || Broken()) return false;
            if (++m_bytes > m_maxBytes) {
                m_broken = "more than " + std::to_string(m_maxBytes) + " bytes";
                return false;
            }
            const char c = static_cast<char>(data[i]);
            if (c == '\n') {
                EndLine();
            } else if (++m_run > m_maxLineRun) {
                m_broken = "a line longer than " + std::to_string(m_maxLineRun) + " bytes";
                return false;
            } else if (m_current.size() < m_maxLineLength) {
                m_current += c;
            } else {
                m_tooLong = true;
            }
        }
        return !Full() && !Broken();
    }
    // The next whole line without its line end (a last line without one counts too).
    bool GetNextLine(std::string& line) {
        if (!m_current.empty() || m_tooLong) EndLine();
        if (m_lines.empty()) return false;
        line = std::move(m_lines.front());
        m_lines.pop_front();
        return true;
    }
    bool Full() const { return m_count >= m_maxLines; }
    // Bytes came after the last line the stream takes: the listing is longer than it keeps.
    bool Overflowed() const { return m_overflow; }
    // Lines dropped for their length.
    std::size_t LongLines() const { return m_longLines; }
    // Why the stream broke (empty while it did not).
    bool Broken() const { return !m_broken.empty(); }
    const std::string& BrokenBy() const { return m_broken; }

private:
    void EndLine() {
        if (m_tooLong) ++m_longLines;
        if (!m_tooLong && m_count < m_maxLines) {
            if (!m_current.empty() && m_current.back() == '\r') m_current.pop_back();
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
    std::string m_broken;
    std::deque<std::string> m_lines;
    std::string m_current;
    bool m_tooLong = false;
    bool m_overflow = false;
    std::size_t m_longLines = 0;
    std::size_t m_count = 0;
};

}  // namespace nsFTP
