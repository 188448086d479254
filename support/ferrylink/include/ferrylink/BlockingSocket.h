#pragma once
// The connection an FTP client talks through: one libcurl handle, which keeps the control
// connection (and the login on it) open from one command to the next.
#include <curl/curl.h>

#include <memory>

namespace nsSocket {

class IBlockingSocket {
public:
    virtual ~IBlockingSocket() = default;
    // The handle the client's commands run on, made on first use; nullptr when libcurl cannot
    // make one.
    virtual CURL* Handle() = 0;
    // Runs the transfer set up on Handle() to its end; its result.
    virtual CURLcode Perform() = 0;
    // Ends the connection (the server is sent QUIT); the next command connects afresh.
    virtual void Close() = 0;
};

std::unique_ptr<IBlockingSocket> CreateDefaultBlockingSocketInstance();

}  // namespace nsSocket
