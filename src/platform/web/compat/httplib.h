#pragma once
// The browser build's HTTP client: the part of cpp-httplib's client that the
// analytics uploader uses, on the browser's fetch (there are no sockets in a
// page). Requests are synchronous and so only made off the main thread: the
// uploader posts from a thread of its own. The page's origin rules apply (the
// endpoint answers CORS for the page's origin).
#include <emscripten/fetch.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace httplib {

enum class Error { Success = 0, Unknown, Connection, Read, Write, Canceled };

inline std::string to_string(Error e) {
    switch (e) {
        case Error::Success: return "Success";
        case Error::Connection: return "Could not establish connection (fetch)";
        case Error::Read: return "Failed to read connection";
        case Error::Write: return "Failed to write connection";
        case Error::Canceled: return "Connection handling canceled";
        default: return "Unknown";
    }
}

struct Response {
    int status = -1;
    std::string body;
};

// A request as the uploader builds it for ClientImpl::send. The answer's body
// goes to `content_receiver` when one is set (a false return cancels the
// rest), else into the Response.
using ContentReceiverWithProgress = std::function<bool(const char* data, size_t length, uint64_t offset, uint64_t total)>;
struct Request {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> headers;
    std::string body;
    ContentReceiverWithProgress content_receiver;
};

class ClientImpl {
public:
    ClientImpl(std::string host, int port) : host_(std::move(host)), port_(port) {}
    template <class D>
    void set_connection_timeout(D) {}
    template <class D>
    void set_read_timeout(D d) {
        timeoutMs_ = static_cast<unsigned long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    }
    template <class D>
    void set_write_timeout(D) {}
    // A synchronous fetch cannot be cut short; the uploader's Stop leaves a
    // request in flight to finish on its own.
    void stop() {}

    // As cpp-httplib's send: true when an answer came and was read whole;
    // false with `error` Canceled when the receiver stopped it (the status is
    // set then), or another error when no answer came. The browser fetches
    // the whole answer first, so the receiver sees it in one piece.
    bool send(const Request& req, Response& res, Error& error) {
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", req.method.c_str());
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS;
        attr.timeoutMSecs = timeoutMs_;
        std::vector<const char*> headers;
        for (const auto& [k, v] : req.headers) {
            headers.push_back(k.c_str());
            headers.push_back(v.c_str());
        }
        headers.push_back(nullptr);
        attr.requestHeaders = headers.data();
        attr.requestData = req.body.data();
        attr.requestDataSize = req.body.size();
        const std::string url = "http://" + host_ + ":" + std::to_string(port_) + (req.path.empty() ? "/" : req.path);
        emscripten_fetch_t* f = emscripten_fetch(&attr, url.c_str());
        if (!f) {
            error = Error::Connection;
            return false;
        }
        // Status 0: no answer (refused, a timeout, a CORS refusal).
        if (f->status == 0) {
            emscripten_fetch_close(f);
            error = Error::Connection;
            return false;
        }
        res.status = f->status;
        const size_t n = f->data ? static_cast<size_t>(f->numBytes) : 0;
        bool whole = true;
        if (req.content_receiver) {
            if (n) whole = req.content_receiver(f->data, n, 0, n);
        } else if (n) {
            res.body.assign(f->data, n);
        }
        emscripten_fetch_close(f);
        error = whole ? Error::Success : Error::Canceled;
        return whole;
    }

private:
    std::string host_;
    int port_;
    unsigned long timeoutMs_ = 5000;
};

}  // namespace httplib
