#pragma once
// The upload endpoint of the analytics queue: a plain http URL,
//
//   http://HOST[:PORT][/PATH]
//
// HOST is a name (letters, digits, '-' and '.'), an IPv4 address or an IPv6
// address in brackets; loopback or any host the user names. PORT 1..65535
// (default 80); PATH defaults to "/" and may carry a query. Refused, with a
// message saying why: other schemes (https included: the upload speaks plain
// http only), user names or passwords in the URL (they would sit in shell
// history and logs in the clear), fragments, blanks and control characters.
#include <string>
#include <string_view>

namespace platform::analytics {

struct Endpoint {
    std::string host;  // as written, without brackets for IPv6
    int port = 80;
    std::string path = "/";
    std::string text;  // the URL as given, for messages
};

// True with `out` filled, or false with `error` saying what is wrong (no
// prefix: the caller names the option or the setting).
bool ParseEndpoint(std::string_view url, Endpoint& out, std::string& error);

}  // namespace platform::analytics
