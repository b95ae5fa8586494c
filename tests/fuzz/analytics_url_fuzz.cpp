// Fuzz entry point for the value of `--analytics-url http://HOST[:PORT][/PATH]`
// (platform::analytics::ParseEndpoint). Corpus: tests/fuzz/analytics_url/.
//
// Properties:
//  - a refused URL gets a message and leaves the endpoint as it was;
//  - an accepted one is plain http without user, password, fragment, blanks
//    or control characters, with a host, a port from 1 to 65535 and a path
//    that starts with '/'; written back as http://HOST:PORT/PATH it reads as
//    the same endpoint.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "fuzz_check.hpp"
#include "platform/services/analytics_url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    platform::analytics::Endpoint e;
    e.host = "untouched";
    std::string error;
    if (!platform::analytics::ParseEndpoint(url, e, error)) {
        FUZZ_CHECK(e.host == "untouched" && e.port == 80 && e.path == "/" && e.text.empty(),
                   "a refused URL changed the endpoint");
        FUZZ_CHECK(!error.empty(), "refused without a message: " + url);
        return 0;
    }
    FUZZ_CHECK(e.text == url, "the endpoint does not keep its text");
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        FUZZ_CHECK(u > 0x20 && u != 0x7f, "a blank or control character accepted: " + url);
    }
    std::string scheme = url.substr(0, 7);
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    FUZZ_CHECK(scheme == "http://", "not plain http: " + url);
    FUZZ_CHECK(!e.host.empty() && e.host.find_first_of("@/?#[]") == std::string::npos, "host '" + e.host + "'");
    FUZZ_CHECK(e.port >= 1 && e.port <= 65535, fmt::format("port {}", e.port));
    FUZZ_CHECK(!e.path.empty() && e.path[0] == '/' && e.path.find('#') == std::string::npos, "path '" + e.path + "'");
    const std::string authority = url.substr(7, url.find_first_of("/?", 7) - std::min<size_t>(7, url.size()));
    FUZZ_CHECK(authority.find('@') == std::string::npos, "a user name accepted: " + url);
    const bool v6 = e.host.find(':') != std::string::npos;
    const std::string again = fmt::format("http://{}{}{}:{}{}", v6 ? "[" : "", e.host, v6 ? "]" : "", e.port, e.path);
    platform::analytics::Endpoint f;
    FUZZ_CHECK(platform::analytics::ParseEndpoint(again, f, error) && f.host == e.host && f.port == e.port &&
                   f.path == e.path,
               "'" + url + "' written back as '" + again + "' does not read the same: " + error);
    return 0;
}
