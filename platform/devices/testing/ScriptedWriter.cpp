/*
 * Runs a list of steps on its own thread against the master end of a pseudo-terminal, while the
 * code under test opens the slave end. The step methods fill m_steps, Start launches Run, and
 * Finish waits for the end, stops the thread if need be and reports the outcome. Input gathers in
 * m_pending, which belongs to the script thread, and in m_received, which m_mutex guards along
 * with the failure text and the done flag. A byte in the stop pipe wakes the script's waits; it is
 * not read out again, so later waits end at once too.
 */
#include "ScriptedWriter.h"

#include "devices/serialports.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// One step of the script; kind decides which of the other fields count. ms is the time limit for
// kExpect, the idle limit for kServe and the length of the pause for kWait.
struct CScriptedWriter::Step {
    enum Kind { kSend, kExpect, kWait, kServe, kHangUp } kind;
    Bytes bytes;
    int ms = 0;
    Responder responder;
    // When set, kSend sends what this returns at run time and ignores bytes.
    std::function<Bytes()> make;
};

CScriptedWriter::CScriptedWriter()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        // The destructor does not run when the constructor throws, so each failure path closes
        // what is open so far.
        CloseFds();
        throw std::runtime_error("no pseudo-terminal available");
    }
    char name[128];
    if (::ptsname_r(m_master, name, sizeof name) != 0) {
        CloseFds();
        throw std::runtime_error("no pseudo-terminal name");
    }
    m_slavePath = name;
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        CloseFds();
        throw std::runtime_error("cannot open " + m_slavePath);
    }
    // Raw from the start, so that nothing sent before the port is set up is echoed or edited.
    termios t{};
    ::tcgetattr(m_slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(m_slave, TCSANOW, &t);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    if (::pipe2(m_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        CloseFds();
        throw std::runtime_error("no pipe");
    }
}

CScriptedWriter::~CScriptedWriter()
{
    // Without the stop byte, join could wait for as long as the current step does. A thread that
    // is still joinable here means that Finish was not called.
    if (m_thread.joinable()) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(m_stopPipe[1], &c, 1);
        m_thread.join();
    }
    CloseFds();
}

void CScriptedWriter::CloseFds()
{
    for (int* fd : {&m_master, &m_slave, &m_stopPipe[0], &m_stopPipe[1]}) {
        // Setting -1 makes a second call harmless and skips descriptors that were not opened or
        // that a hang-up step has closed.
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void CScriptedWriter::MapToPort(int number) const
{
    AfxSetCommDevicePath(number, m_slavePath.c_str());
}

CScriptedWriter& CScriptedWriter::Send(const Bytes& bytes)
{
    m_steps.push_back({Step::kSend, bytes, 0, nullptr, nullptr});
    return *this;
}

CScriptedWriter& CScriptedWriter::SendText(const std::string& text)
{
    return Send(Bytes(text.begin(), text.end()));
}

CScriptedWriter& CScriptedWriter::SendFrom(std::function<Bytes()> make)
{
    m_steps.push_back({Step::kSend, {}, 0, nullptr, std::move(make)});
    return *this;
}

CScriptedWriter& CScriptedWriter::Expect(const Bytes& bytes, int timeoutMs)
{
    m_steps.push_back({Step::kExpect, bytes, timeoutMs, nullptr, nullptr});
    return *this;
}

CScriptedWriter& CScriptedWriter::Wait(int ms)
{
    m_steps.push_back({Step::kWait, {}, ms, nullptr, nullptr});
    return *this;
}

CScriptedWriter& CScriptedWriter::Serve(Responder responder, int idleTimeoutMs)
{
    m_steps.push_back({Step::kServe, {}, idleTimeoutMs, std::move(responder), nullptr});
    return *this;
}

CScriptedWriter& CScriptedWriter::HangUp()
{
    m_steps.push_back({Step::kHangUp, {}, 0, nullptr, nullptr});
    return *this;
}

void CScriptedWriter::Start()
{
    // A second thread would run the same steps over the same m_pending.
    if (m_started)
        throw std::logic_error("script already started");
    m_started = true;
    m_thread = std::thread([this] { Run(); });
}

bool CScriptedWriter::Finish(int timeoutMs)
{
    if (!m_started)
        Start();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers a script that ended before this call, whose notification is already
        // past.
        if (!m_doneCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_done; })) {
            // Written directly rather than through Fail, which would lock m_mutex a second time.
            // An earlier failure is kept, as it is there.
            if (m_failure.empty())
                m_failure = "script did not finish in time";
        }
    }
    if (m_thread.joinable()) {
        // Needed after a time-out, where the thread may still sit in a poll. If the script has
        // ended, the byte changes nothing.
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(m_stopPipe[1], &c, 1);
        m_thread.join();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failure.empty();
}

std::string CScriptedWriter::Failure() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failure;
}

CScriptedWriter::Bytes CScriptedWriter::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::string CScriptedWriter::Hex(const Bytes& bytes)
{
    std::string s;
    char buf[4];
    // Each byte adds two digits and a blank, so {1, 10} gives "01 0A " and the last blank is cut
    // off below.
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        s += buf;
    }
    if (!s.empty())
        s.pop_back();
    return s;
}

void CScriptedWriter::Fail(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first failure wins. A step reports its precise reason, and the general "step 2 did not
    // complete" that Run adds afterwards does not replace it.
    if (m_failure.empty())
        m_failure = text;
}

void CScriptedWriter::Run()
{
    for (size_t i = 0; i < m_steps.size(); ++i) {
        if (!RunStep(m_steps[i])) {
            Fail("step " + std::to_string(i + 1) + " did not complete");
            break;
        }
    }
    // Reached after a failed step as well, so Finish does not sit out its time limit.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done = true;
    m_doneCv.notify_all();
}

bool CScriptedWriter::WriteAll(const Bytes& bytes)
{
    // The master does not block, so a write may take just part of the bytes; put marks where the
    // next one goes on.
    size_t put = 0;
    while (put < bytes.size()) {
        if (m_master < 0) {
            Fail("send after hang-up");
            return false;
        }
        ssize_t n = ::write(m_master, bytes.data() + put, bytes.size() - put);
        if (n > 0) {
            put += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            Fail("write to the port failed");
            return false;
        }
        // The terminal's buffer is full: wait until there is room or the script is stopped.
        // Without the stop pipe here, a port that nobody reads would hold the thread forever.
        pollfd p[2] = {{m_master, POLLOUT, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0 && errno != EINTR)
            return false;
        if (p[1].revents)
            return false;
    }
    return true;
}

bool CScriptedWriter::Pause(int ms)
{
    pollfd p{m_stopPipe[0], POLLIN, 0};
    ::poll(&p, 1, ms);
    // poll leaves revents at 0 when the time runs out; it is set when the stop byte is there.
    return !p.revents;
}

bool CScriptedWriter::ReadSome(int timeoutMs, bool* gotInput)
{
    *gotInput = false;
    if (m_master < 0) {
        Fail("read after hang-up");
        return false;
    }
    pollfd p[2] = {{m_master, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
    int rc = ::poll(p, 2, timeoutMs);
    // An interrupted poll counts as success without input; the caller works out its remaining time
    // and calls again.
    if (rc < 0)
        return errno == EINTR;
    if (p[1].revents)
        return false;
    if (rc == 0)
        return true;
    unsigned char buf[512];
    // Drains what is there, 512 bytes at a time, until the non-blocking read has no more to give.
    for (;;) {
        ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            // Goes to two places: m_pending loses bytes as steps use them up, while m_received
            // keeps the full record for the test.
            m_pending.insert(m_pending.end(), buf, buf + n);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received.insert(m_received.end(), buf, buf + n);
            *gotInput = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    return true;
}

bool CScriptedWriter::RunStep(const Step& step)
{
    using Clock = std::chrono::steady_clock;
    switch (step.kind) {
    case Step::kSend:
        // Called on the script thread at this moment, so the bytes can depend on what happened in
        // earlier steps.
        return WriteAll(step.make ? step.make() : step.bytes);
    case Step::kWait:
        return Pause(step.ms);
    case Step::kHangUp:
        ::close(m_master);
        ::close(m_slave);
        // With -1 here, a later send or read fails with a clear message instead of using a closed
        // descriptor number.
        m_master = m_slave = -1;
        return true;
    case Step::kExpect: {
        const auto deadline = Clock::now() + std::chrono::milliseconds(step.ms);
        for (;;) {
            // Compares as much as both sides have. With 01 02 03 expected and 01 09 received, n is
            // 2 and the step fails at once, without waiting for a third byte.
            size_t n = std::min(m_pending.size(), step.bytes.size());
            if (!std::equal(m_pending.begin(), m_pending.begin() + n, step.bytes.begin())) {
                Fail("expected " + Hex(step.bytes) + ", received " + Hex(Bytes(m_pending.begin(), m_pending.begin() + n)));
                return false;
            }
            if (n == step.bytes.size()) {
                // Takes just the expected bytes; any surplus stays in m_pending for the next step.
                m_pending.erase(m_pending.begin(), m_pending.begin() + n);
                return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                Fail("expected " + Hex(step.bytes) + ", received only " + Hex(m_pending));
                return false;
            }
            bool got;
            if (!ReadSome(static_cast<int>(left), &got))
                return false;
        }
    }
    case Step::kServe: {
        // Input left over from an earlier step is offered to the responder before any waiting.
        bool fresh = !m_pending.empty();
        auto lastInput = Clock::now();
        for (;;) {
            if (fresh) {
                Reply r = step.responder(m_pending);
                if (!r.failure.empty()) {
                    Fail(r.failure);
                    return false;
                }
                // Clamped, so that a responder claiming more than is pending does not erase past
                // the end.
                size_t used = std::min(r.consumed, m_pending.size());
                m_pending.erase(m_pending.begin(), m_pending.begin() + used);
                if (!r.send.empty() && !WriteAll(r.send))
                    return false;
                if (r.thenSend) {
                    // The pause also watches the stop pipe, so a stopped script does not send the
                    // late part.
                    if (!Pause(r.pauseMs))
                        return false;
                    const Bytes later = r.thenSend();
                    if (!later.empty() && !WriteAll(later))
                        return false;
                }
                if (r.done)
                    return true;
                // A responder that took something may take more from what is left.
                fresh = used > 0 && !m_pending.empty();
                if (fresh)
                    continue;
            }
            // The idle time counts from the last input, not from the start of the step. With a
            // limit of 5000 ms, requests that come every 4000 ms keep the step alive.
            auto left = step.ms - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastInput).count();
            if (left <= 0) {
                Fail("no request came within " + std::to_string(step.ms) + " ms; pending " + Hex(m_pending));
                return false;
            }
            bool got;
            if (!ReadSome(static_cast<int>(left), &got))
                return false;
            // The responder is called again just when bytes have come; after an interrupted or
            // empty read the idle clock runs on.
            if (got) {
                fresh = true;
                lastInput = Clock::now();
            }
        }
    }
    }
    return false;
}
