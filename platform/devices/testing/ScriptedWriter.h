// A scripted far side for serial-port tests: a pseudo-terminal pair whose slave end
// is the "port" and whose master end plays a writer from a script of steps (send
// bytes, expect bytes, wait, answer requests, hang up) on its own thread.
//
//   CScriptedWriter writer;
//   writer.MapToPort(7);                 // COM7 now opens the slave end
//   writer.Expect({0x01, 0x02}).Send({0x41}).HangUp();
//   writer.Start();
//   ... drive the code under test on COM7 ...
//   EXPECT_TRUE(writer.Finish()) << writer.Failure();
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CScriptedWriter {
public:
    using Bytes = std::vector<unsigned char>;

    // What a responder does with the bytes received so far and not yet consumed.
    struct Reply {
        size_t consumed = 0;  // bytes taken from the front of the pending input
        Bytes send;           // bytes sent back at once
        bool done = false;    // ends the step after sending
        std::string failure;  // non-empty: fails the script with this text
        // After send: a pause of pauseMs, then the bytes thenSend gives at that moment (a reply
        // that comes late, behind line noise).
        int pauseMs = 0;
        std::function<Bytes()> thenSend;
    };
    // Called whenever input arrives (and once at the start of the step when input is
    // already pending); return consumed = 0 and no bytes to wait for more input.
    using Responder = std::function<Reply(const Bytes& pending)>;

    // Opens the pseudo-terminal pair; throws std::runtime_error when the system has none.
    CScriptedWriter();
    ~CScriptedWriter();
    CScriptedWriter(const CScriptedWriter&) = delete;
    CScriptedWriter& operator=(const CScriptedWriter&) = delete;

    // The slave end, e.g. "/dev/pts/5".
    const std::string& DevicePath() const { return m_slavePath; }
    // Makes "COMn" open the slave end (through the port setting).
    void MapToPort(int number) const;

    // Script steps, run in order by Start(); add them before Start().
    CScriptedWriter& Send(const Bytes& bytes);
    CScriptedWriter& SendText(const std::string& text);
    // Sends what make gives when the step runs (on the script's thread).
    CScriptedWriter& SendFrom(std::function<Bytes()> make);
    // Fails the script when the next bytes received differ or do not all come in time.
    CScriptedWriter& Expect(const Bytes& bytes, int timeoutMs = 5000);
    CScriptedWriter& Wait(int ms);
    // Answers requests until the responder says done; fails when no input comes for idleTimeoutMs.
    CScriptedWriter& Serve(Responder responder, int idleTimeoutMs = 5000);
    // Closes the far side: the port sees a hang-up.
    CScriptedWriter& HangUp();

    void Start();
    // Waits for the script to end; stops it after timeoutMs. True when every step passed.
    bool Finish(int timeoutMs = 10000);
    // The first failure, empty when none.
    std::string Failure() const;
    // Every byte the far side has received, in order.
    Bytes Received() const;

    static std::string Hex(const Bytes& bytes);

private:
    struct Step;
    void Run();
    bool RunStep(const Step& step);
    bool WriteAll(const Bytes& bytes);
    // Waits ms; false when the script is stopped meanwhile.
    bool Pause(int ms);
    // Reads what is there into m_pending, waiting up to timeoutMs (-1: forever) for input.
    // Returns false on stop or a closed link; sets *gotInput when bytes came.
    bool ReadSome(int timeoutMs, bool* gotInput);
    void Fail(const std::string& text);
    void CloseFds();

    int m_master = -1;
    int m_slave = -1;  // kept open so that the link stays up until HangUp
    int m_stopPipe[2] = {-1, -1};
    std::string m_slavePath;
    std::vector<Step> m_steps;
    Bytes m_pending;

    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_doneCv;
    bool m_done = false;
    bool m_started = false;
    std::string m_failure;
    Bytes m_received;
};
