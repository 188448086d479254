#include "ferrylink/BlockingSocket.h"

#include <sys/select.h>

#include <algorithm>
#include <mutex>

namespace nsSocket {

namespace {

// libcurl's global set-up, once per process, before the first handle.
void InitCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

class CCurlConnection final : public IBlockingSocket {
public:
    ~CCurlConnection() override { Close(); }
    CURL* Handle() override {
        if (!m_curl) {
            InitCurl();
            m_curl = curl_easy_init();
        }
        return m_curl;
    }
    // The transfer runs on a multi handle of our own (which holds the open connection between
    // transfers), driven here rather than by curl_easy_perform: libcurl 7.88 can read the reply to
    // EPSV or PASV before it waits and then wait a whole second with no socket to watch before it
    // opens the data connection. A wait with nothing to watch is kept short instead.
    CURLcode Perform() override {
        CURL* curl = Handle();
        if (!curl) return CURLE_FAILED_INIT;
        if (!m_multi) m_multi = curl_multi_init();
        if (!m_multi || curl_multi_add_handle(m_multi, curl) != CURLM_OK) return curl_easy_perform(curl);
        CURLcode result = CURLE_OK;
        for (bool done = false; !done;) {
            int running = 0;
            if (curl_multi_perform(m_multi, &running) != CURLM_OK) {
                result = CURLE_OUT_OF_MEMORY;
                break;
            }
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl) {
                    result = msg->data.result;
                    done = true;
                }
            }
            if (done || running == 0) break;
            fd_set readSet, writeSet, errorSet;
            FD_ZERO(&readSet);
            FD_ZERO(&writeSet);
            FD_ZERO(&errorSet);
            int maxFd = -1;
            curl_multi_fdset(m_multi, &readSet, &writeSet, &errorSet, &maxFd);
            long waitMs = -1;
            curl_multi_timeout(m_multi, &waitMs);
            if (waitMs < 0 || waitMs > 1000) waitMs = 1000;
            if (maxFd < 0) waitMs = std::min(waitMs, 5L);
            curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(waitMs), nullptr);
        }
        curl_multi_remove_handle(m_multi, curl);
        return result;
    }
    void Close() override {
        // The multi handle holds the connection: its end sends QUIT.
        if (m_multi) curl_multi_cleanup(m_multi);
        m_multi = nullptr;
        if (m_curl) curl_easy_cleanup(m_curl);
        m_curl = nullptr;
    }

private:
    CURL* m_curl = nullptr;
    CURLM* m_multi = nullptr;
};

}  // namespace

std::unique_ptr<IBlockingSocket> CreateDefaultBlockingSocketInstance() { return std::make_unique<CCurlConnection>(); }

}  // namespace nsSocket
