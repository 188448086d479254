/*
 * Turns one line of an FTP directory listing into a CFTPFileStatus, in either the Unix or the
 * MS-DOS style. Parse strips the line end and picks the style from the first character; the chosen
 * method splits the line into token offsets, checks the fields with the small number, month and
 * clock helpers, and fills the record. Times are stored as seconds since 1970, with the listed
 * clock read as UTC. A line that fits neither style leaves the record reset and gives false.
 */
#include "ferrylink/FTPListParse.h"

#include "NameText.h"

#include <climits>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

namespace nsFTP {

namespace {

using Span = std::pair<std::size_t, std::size_t>;  // [begin, end) of a token

// Returns offsets, not text, so callers can cut the file name from the original line with its
// inner spaces intact.
std::vector<Span> Tokens(std::string_view line) {
    std::vector<Span> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t begin = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the end of the line leave begin equal to i, and no empty token is added for
        // them.
        if (i > begin) tokens.emplace_back(begin, i);
    }
    return tokens;
}

std::string_view Text(std::string_view line, const Span& s) { return line.substr(s.first, s.second - s.first); }

bool ParseNumber(std::string_view s, unsigned long long& value) {
    // Nineteen digits at most keep the sum below 2^64, so the loop cannot overflow.
    if (s.empty() || s.size() > 19) return false;
    value = 0;
    for (char c : s) {
        if (!AfxIsAsciiDigit(c)) return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

bool ParseSmall(std::string_view s, int minimum, int maximum, int& value) {
    unsigned long long v = 0;
    // The length limit runs first, and value is written only on success. Leading zeros pass, so
    // "07" gives 7.
    if (s.size() > 4 || !ParseNumber(s, v) || v < static_cast<unsigned>(minimum) || v > static_cast<unsigned>(maximum))
        return false;
    value = static_cast<int>(v);
    return true;
}

// The result counts from 0, as UtcTime expects, and -1 means the token is no month name.
int MonthIndex(std::string_view s) {
    static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                   "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int m = 0; m < 12; ++m)
        if (EqualsNoCase(s, kMonths[m])) return m;
    return -1;
}

// "HH:MM", with "AM"/"PM" after it when twelveHour is allowed.
bool ParseClock(std::string_view s, bool twelveHour, int& hour, int& minute) {
    int add = -1;
    if (twelveHour && s.size() > 2) {
        const std::string_view tail = s.substr(s.size() - 2);
        if (EqualsNoCase(tail, "AM")) add = 0;
        if (EqualsNoCase(tail, "PM")) add = 12;
        if (add >= 0) s.remove_suffix(2);
    }
    const std::size_t colon = s.find(':');
    // The last test demands exactly two minute digits: "9:05" has size 4 and colon 1, so 3 remain,
    // while "9:5" fails.
    if (colon == std::string_view::npos || !ParseSmall(s.substr(0, colon), 0, 23, hour) ||
        !ParseSmall(s.substr(colon + 1), 0, 59, minute) || s.size() - colon != 3)
        return false;
    if (add >= 0) {
        if (hour < 1 || hour > 12) return false;
        // The remainder turns 12 into 0 before the offset: "12:05AM" gives hour 0, "12:05PM" gives
        // 12 and "01:51PM" gives 13.
        hour = hour % 12 + add;
    }
    return true;
}

// Seconds since 1970 of a civil date and time in UTC.
std::int64_t UtcTime(int year, int month0, int day, int hour, int minute) {
    const int m = month0 + 1;
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the end.
    const int y = year - (m <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days, and 719468 moves day zero to 1 January 1970. For that
    // date era is 4 and doe is 135080, so 584388 + 135080 - 719468 gives 0.
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    return days * 86400 + hour * 3600 + minute * 60;
}

int UtcYear(std::int64_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    return tm.tm_year + 1900;
}

void SetSize(CFTPFileStatus::T_enSizeType& type, long& size, unsigned long long value) {
    type = CFTPFileStatus::stBinary;
    // A size too large for long is stored as -1 and marked unknown, not truncated.
    size = value <= static_cast<unsigned long long>(LONG_MAX) ? static_cast<long>(value) : -1;
    if (size < 0) type = CFTPFileStatus::stUnknown;
}

}  // namespace

// Zero stands for the current time; another value fixes the moment from which ParseUnix works out
// missing years.
CFTPListParse::CFTPListParse(std::int64_t now) : m_now(now ? now : static_cast<std::int64_t>(std::time(nullptr))) {}

bool CFTPListParse::Parse(CFTPFileStatus& status, const std::string& strLineToParse) const {
    status.Reset();
    // One line end comes off ("\r\n", "\n" or "\r"); a carriage return before it is part of the name.
    std::string line = strLineToParse;
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
        line.resize(line.size() - 2);
    else if (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.empty()) return false;
    // A Unix line starts with a type character, an MS-DOS line with the month number.
    const bool ok = AfxIsAsciiDigit(line[0]) ? ParseMsDos(status, line) : ParseUnix(status, line);
    if (!ok || status.m_strName.empty()) {
        // A failed parse may already have set some fields, so they are cleared again. An empty
        // name counts as failure too.
        status.Reset();
        return false;
    }
    return true;
}

// drwxr-xr-x   2 owner    group        4096 Dec 17 01:51 Level 2
// -rw-r--r--   1 owner    group      123456 Jan  3  2021 lesson 1.cvx
// lrwxrwxrwx   1 owner    group           6 Dec 17 01:51 current -> Level 2
bool CFTPListParse::ParseUnix(CFTPFileStatus& status, const std::string& line) const {
    const char kind = line[0];
    // Files, folders, links, pipes and sockets; device nodes list no size.
    if (std::string_view("-dlps").find(kind) == std::string_view::npos) return false;
    const auto tokens = Tokens(line);
    if (tokens.size() < 6 || Text(line, tokens[0]).size() < 10) return false;

    // The date is three tokens: month, day, then a clock time or a year; the size is before it.
    for (std::size_t m = 2; m + 3 < tokens.size(); ++m) {
        const int month = MonthIndex(Text(line, tokens[m]));
        int day = 0, hour = 0, minute = 0, year = 0;
        unsigned long long size = 0;
        // Requiring a number before the month and a day after it keeps an owner called "may" from
        // passing as the date when a group name follows.
        if (month < 0 || !ParseSmall(Text(line, tokens[m + 1]), 1, 31, day) ||
            !ParseNumber(Text(line, tokens[m - 1]), size))
            continue;
        const std::string_view when = Text(line, tokens[m + 2]);
        bool withYear = false;
        if (ParseSmall(when, 1900, 9999, year) && when.size() == 4) {
            withYear = true;
        } else if (!ParseClock(when, false, hour, minute)) {
            continue;
        }

        // One space separates the date from the name; the name may hold spaces of its own.
        std::string name = line.substr(std::min(line.size(), tokens[m + 2].second + 1));
        if (kind == 'l') {
            // The first arrow splits the text, so "current -> Level 2" gives the name "current"
            // and the link "Level 2".
            const std::size_t arrow = name.find(" -> ");
            if (arrow != std::string::npos) {
                status.m_strLink = name.substr(arrow + 4);
                name.resize(arrow);
            }
        }
        status.m_strName = std::move(name);
        // The line doesn't tell whether a link leads to a file or a folder, so both flags are set.
        status.m_fTryCwd = kind == 'd' || kind == 'l';
        status.m_fTryRetr = kind == '-' || kind == 'l';
        SetSize(status.m_enSizeType, status.m_lSize, size);
        if (withYear) {
            status.m_enModificationTimeType = CFTPFileStatus::mttRemoteDay;
            status.m_mtime = UtcTime(year, month, day, 0, 0);
        } else {
            // Without a year the date lies within the past year.
            year = UtcYear(m_now);
            std::int64_t t = UtcTime(year, month, day, hour, minute);
            // If now is 5 January 2026, "Dec 17" first lands in December 2026 and is moved back to
            // 2025. Dates up to two days ahead keep the current year.
            if (t > m_now + 2 * 86400) t = UtcTime(year - 1, month, day, hour, minute);
            status.m_enModificationTimeType = CFTPFileStatus::mttRemoteMinute;
            status.m_mtime = t;
        }
        status.m_strAttributes = std::string(Text(line, tokens[0]));
        // Between the attributes and the size: link count, owner, group (some servers omit some).
        std::size_t k = 1;
        unsigned long long links = 0;
        // The size sits at m - 1, so k must stay below it. In the "Level 2" sample m is 5, and
        // tokens 1 to 3 give link count, owner and group.
        if (k < m - 1 && ParseNumber(Text(line, tokens[k]), links)) ++k;
        if (k < m - 1) status.m_strUID = std::string(Text(line, tokens[k++]));
        if (k < m - 1) status.m_strGID = std::string(Text(line, tokens[k++]));
        return true;
    }
    return false;
}

// 12-17-25  01:51PM       <DIR>          Level 2
// 12-17-2025  13:51                 6 a.cvx
bool CFTPListParse::ParseMsDos(CFTPFileStatus& status, const std::string& line) const {
    const auto tokens = Tokens(line);
    if (tokens.size() < 4) return false;
    const std::string_view date = Text(line, tokens[0]);
    const std::size_t d1 = date.find('-');
    const std::size_t d2 = d1 == std::string_view::npos ? d1 : date.find('-', d1 + 1);
    int month = 0, day = 0, year = 0, hour = 0, minute = 0;
    if (d2 == std::string_view::npos || !ParseSmall(date.substr(0, d1), 1, 12, month) ||
        !ParseSmall(date.substr(d1 + 1, d2 - d1 - 1), 1, 31, day))
        return false;
    const std::string_view yearText = date.substr(d2 + 1);
    // Two digits below 70 mean 20xx: "25" gives 2025, "69" gives 2069 and "70" gives 1970.
    if (yearText.size() == 2 && ParseSmall(yearText, 0, 99, year))
        year += year < 70 ? 2000 : 1900;
    else if (yearText.size() != 4 || !ParseSmall(yearText, 1900, 9999, year))
        return false;
    if (!ParseClock(Text(line, tokens[1]), true, hour, minute)) return false;

    const std::string_view sizeOrDir = Text(line, tokens[2]);
    if (EqualsNoCase(sizeOrDir, "<DIR>")) {
        status.m_fTryCwd = true;
    } else {
        unsigned long long size = 0;
        if (!ParseNumber(sizeOrDir, size)) return false;
        status.m_fTryRetr = true;
        SetSize(status.m_enSizeType, status.m_lSize, size);
    }
    // The name runs from the fourth token to the end of the line, so the padding before it is
    // dropped but spaces inside it stay.
    status.m_strName = line.substr(tokens[3].first);
    status.m_enModificationTimeType = CFTPFileStatus::mttRemoteMinute;
    // The month was read as 1 to 12, while UtcTime counts from 0.
    status.m_mtime = UtcTime(year, month - 1, day, hour, minute);
    return true;
}

}  // namespace nsFTP
