// The upload address: plain http to loopback or any named host; everything
// else is refused with a reason.
#include "platform/services/analytics_url.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace platform::analytics;

namespace {

struct GoodRow {
    const char* name;
    const char* url;
    const char* host;
    int port;
    const char* path;
};
class GoodUrl : public ::testing::TestWithParam<GoodRow> {};

TEST_P(GoodUrl, IsTakenApart) {
    Endpoint e;
    std::string error;
    ASSERT_TRUE(ParseEndpoint(GetParam().url, e, error)) << error;
    EXPECT_EQ(e.host, GetParam().host);
    EXPECT_EQ(e.port, GetParam().port);
    EXPECT_EQ(e.path, GetParam().path);
    EXPECT_EQ(e.text, GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    AnalyticsUrl, GoodUrl,
    ::testing::Values(GoodRow{"LoopbackWithPort", "http://127.0.0.1:8080/collect", "127.0.0.1", 8080, "/collect"},
                      GoodRow{"NameWithoutPort", "http://stats.example.org", "stats.example.org", 80, "/"},
                      GoodRow{"Localhost", "http://localhost:9/", "localhost", 9, "/"},
                      GoodRow{"UpperCaseScheme", "HTTP://localhost/x", "localhost", 80, "/x"},
                      GoodRow{"Query", "http://localhost:81?key=a", "localhost", 81, "/?key=a"},
                      GoodRow{"Ipv6", "http://[::1]:7000/in", "::1", 7000, "/in"},
                      GoodRow{"Ipv6WithIpv4Tail", "http://[::ffff:127.0.0.1]/", "::ffff:127.0.0.1", 80, "/"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadRow {
    const char* name;
    const char* url;
    const char* reason;  // part of the message
};
class BadUrl : public ::testing::TestWithParam<BadRow> {};

TEST_P(BadUrl, IsRefusedSayingWhy) {
    Endpoint e;
    std::string error;
    ASSERT_FALSE(ParseEndpoint(GetParam().url, e, error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    AnalyticsUrl, BadUrl,
    ::testing::Values(BadRow{"Https", "https://stats.example.org/", "https is not supported"},
                      BadRow{"OtherScheme", "ftp://host/", "scheme 'ftp' is not supported"},
                      BadRow{"NoScheme", "localhost:8080", "is not a URL"},
                      BadRow{"Empty", "", "is not a URL"},
                      BadRow{"NoHost", "http:///x", "the host is missing"},
                      BadRow{"PortOnly", "http://:80/", "the host is missing"},
                      BadRow{"EmptyPort", "http://host:/", "the port after ':' is missing"},
                      BadRow{"PortZero", "http://host:0/", "port '0'"},
                      BadRow{"PortTooLarge", "http://host:65536/", "port '65536'"},
                      BadRow{"PortNotNumber", "http://host:eighty/", "port 'eighty'"},
                      BadRow{"Credentials", "http://user:secret@host/", "user names and passwords"},
                      BadRow{"Fragment", "http://host/#top", "fragment"},
                      BadRow{"Blank", "http://ho st/", "blank"},
                      BadRow{"BadHostChar", "http://ho_st/", "is not a host name"},
                      BadRow{"DoubleDot", "http://a..b/", "is not a host name"},
                      BadRow{"OpenBracket", "http://[::1/", "IPv6"},
                      BadRow{"BracketsWithoutAnAddress", "http://[2A1..]/90", "'2A1..' is not an IPv6 address"},
                      BadRow{"BracketsAroundIpv4", "http://[127.0.0.1]/", "'127.0.0.1' is not an IPv6 address"},
                      BadRow{"TwoDoubleColons", "http://[1::2::3]/", "is not an IPv6 address"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
