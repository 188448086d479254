#include "ferrylink/BlockingSocket.h"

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
    void Close() override {
        if (m_curl) curl_easy_cleanup(m_curl);
        m_curl = nullptr;
    }

private:
    CURL* m_curl = nullptr;
};

}  // namespace

std::unique_ptr<IBlockingSocket> CreateDefaultBlockingSocketInstance() { return std::make_unique<CCurlConnection>(); }

}  // namespace nsSocket
