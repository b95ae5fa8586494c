#pragma once
// The browser build's HTTP client: the part of cpp-httplib's client that the
// analytics uploader uses, on the browser's fetch (there are no sockets in a
// page). Requests are synchronous and so only made off the main thread: the
// uploader posts from a thread of its own. The page's origin rules apply (the
// endpoint answers CORS for the page's origin).
#include <emscripten/fetch.h>

#include <chrono>
#include <memory>
#include <string>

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

class Result {
public:
    Result() = default;
    Result(std::unique_ptr<Response> r, Error e) : res_(std::move(r)), err_(e) {}
    explicit operator bool() const { return res_ != nullptr; }
    const Response* operator->() const { return res_.get(); }
    const Response& operator*() const { return *res_; }
    Error error() const { return err_; }

private:
    std::unique_ptr<Response> res_;
    Error err_ = Error::Unknown;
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

    Result Post(const std::string& path, const std::string& body, const std::string& contentType) {
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "POST");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS;
        attr.timeoutMSecs = timeoutMs_;
        const char* headers[] = {"Content-Type", contentType.c_str(), nullptr};
        attr.requestHeaders = headers;
        attr.requestData = body.data();
        attr.requestDataSize = body.size();
        const std::string url = "http://" + host_ + ":" + std::to_string(port_) + (path.empty() ? "/" : path);
        emscripten_fetch_t* f = emscripten_fetch(&attr, url.c_str());
        if (!f) return Result(nullptr, Error::Connection);
        // Status 0: no answer (refused, a timeout, a CORS refusal).
        if (f->status == 0) {
            emscripten_fetch_close(f);
            return Result(nullptr, Error::Connection);
        }
        auto r = std::make_unique<Response>();
        r->status = f->status;
        if (f->data && f->numBytes) r->body.assign(f->data, static_cast<size_t>(f->numBytes));
        emscripten_fetch_close(f);
        return Result(std::move(r), Error::Success);
    }

private:
    std::string host_;
    int port_;
    unsigned long timeoutMs_ = 5000;
};

}  // namespace httplib
