/*
 * Takes an upload URL apart by hand and checks it from left to right: characters, scheme,
 * fragment, authority, host, then port. The pieces are views into `url` until the last check has
 * passed, and only then are they copied into `out`. A refused URL therefore leaves `out` as it was
 * and sets `error`, while an accepted one leaves `error` alone.
 */
#include "platform/services/analytics_url.hpp"

#include <arpa/inet.h>

#include <charconv>
#include <string>

#include <fmt/format.h>

namespace platform::analytics {

namespace {

// Written as plain ranges, so the result does not depend on the locale and bytes of 0x80 and up
// are refused.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The dot is let in for the mixed form with an IPv4 tail, such as ::ffff:10.0.0.1.
bool IsHexOrColon(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

}  // namespace

bool ParseEndpoint(std::string_view url, Endpoint& out, std::string& error) {
    for (char c : url) {
        // Where char is signed, a byte of 0x80 or more would be negative and pass for a control
        // character; the cast keeps such bytes legal in a path.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) {
            error = fmt::format("'{}' contains a blank or a control character", url);
            return false;
        }
    }
    const auto colon = url.find("://");
    if (colon == std::string_view::npos) {
        error = fmt::format("'{}' is not a URL (expected http://HOST[:PORT][/PATH])", url);
        return false;
    }
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (scheme != "http") {
        error = scheme == "https"
                    ? fmt::format("'{}': https is not supported, the upload speaks plain http only "
                                  "(put a TLS proxy on loopback and give its http:// address)",
                                  url)
                    : fmt::format("'{}': scheme '{}' is not supported (expected http://HOST[:PORT][/PATH])", url,
                                  scheme);
        return false;
    }
    std::string_view rest = url.substr(colon + 3);
    if (rest.find('#') != std::string_view::npos) {
        error = fmt::format("'{}': a fragment ('#...') has no meaning for an upload address", url);
        return false;
    }
    // Either character ends the authority: "h:81?x=1" gives the authority "h:81" and the path
    // "?x=1", which becomes "/?x=1" below.
    const auto slash = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, slash);
    std::string path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    if (!path.empty() && path[0] == '?') path = "/" + path;
    // Looks at the authority alone, so an '@' in the path or the query is fine.
    if (authority.find('@') != std::string_view::npos) {
        error = fmt::format("'{}': user names and passwords in the URL are not accepted", url);
        return false;
    }
    // Also what makes authority[0] below valid.
    if (authority.empty()) {
        error = fmt::format("'{}': the host is missing", url);
        return false;
    }

    std::string_view host, port;
    if (authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos || close == 1) {
            error = fmt::format("'{}': an IPv6 host is written [ADDRESS]", url);
            return false;
        }
        host = authority.substr(1, close - 1);
        // The characters alone let through what is no address at all
        // ("[1.2]", "[a..]"), which would then be looked up as a name.
        bool address = true;
        for (char c : host) address = address && IsHexOrColon(c);
        in6_addr parsed{};
        // inet_pton needs a terminated string and `host` is a view into the URL, hence the copy.
        if (!address || ::inet_pton(AF_INET6, std::string(host).c_str(), &parsed) != 1) {
            error = fmt::format("'{}': '{}' is not an IPv6 address", url, host);
            return false;
        }
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') {
                error = fmt::format("'{}': expected ':PORT' after the IPv6 address", url);
                return false;
            }
            port = after.substr(1);
            if (port.empty()) {
                error = fmt::format("'{}': the port after ':' is missing", url);
                return false;
            }
        }
    } else {
        // Splits at the last colon, so an IPv6 address without brackets does not get through:
        // "::1" gives the host ":" and the port "1", and the ':' fails the name check. Without a
        // colon, substr takes the whole authority.
        const auto c = authority.rfind(':');
        host = authority.substr(0, c);
        if (c != std::string_view::npos) {
            port = authority.substr(c + 1);
            if (port.empty()) {
                error = fmt::format("'{}': the port after ':' is missing", url);
                return false;
            }
        }
        if (host.empty()) {
            error = fmt::format("'{}': the host is missing", url);
            return false;
        }
        for (char ch : host)
            if (!IsNameChar(ch)) {
                error = fmt::format("'{}': '{}' is not a host name (letters, digits, '-' and '.')", url, host);
                return false;
            }
        if (host.front() == '.' || host.front() == '-' || host.find("..") != std::string_view::npos) {
            error = fmt::format("'{}': '{}' is not a host name", url, host);
            return false;
        }
    }

    int portNumber = 80;
    if (!port.empty()) {
        // The end pointer must be reached, which refuses "80x"; "-1" parses but fails the range,
        // and a number too big for an int comes back as an error code.
        auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), portNumber);
        if (ec != std::errc() || p != port.data() + port.size() || portNumber < 1 || portNumber > 65535) {
            error = fmt::format("'{}': port '{}' is not a number from 1 to 65535", url, port);
            return false;
        }
    }
    out.host = std::string(host);
    out.port = portNumber;
    out.path = std::move(path);
    out.text = std::string(url);
    return true;
}

}  // namespace platform::analytics
