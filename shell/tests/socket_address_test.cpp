/*
 * Checks that address text with a port turns into exact family, bytes and port, and that other
 * text is refused with one fixed message. A table of cases feeds a single parameterized test,
 * which compares the outcome first and looks at the parsed fields only for valid text. A separate
 * test covers the opposite direction, from four bytes to dotted text.
 */
#include <gtest/gtest.h>

#include "core/socket_address.h"

namespace kovrin {
namespace {

using platform::SocketAddress;

struct AddressCase {
  const char* text;
  bool valid;
  SocketAddress::Family family = SocketAddress::Family::V4;
  // Bytes stand in the order they are written in the address. An IPv4 case fills the first four,
  // and the other twelve are compared as zero, so the parser must leave them cleared.
  std::array<std::uint8_t, 16> bytes = {};
  std::uint16_t port = 0;
};

class ParseSocketAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(ParseSocketAddress, AcceptsOnlyNumericLiterals) {
  const AddressCase& c = GetParam();
  auto parsed = parseSocketAddress(c.text);
  // The assertion ends the test on a mismatch, so value() and error() below are called only in the
  // matching state.
  ASSERT_EQ(parsed.ok(), c.valid) << c.text;
  if (!c.valid) {
    EXPECT_EQ(parsed.error(), "invalid socket address syntax");
    return;
  }
  EXPECT_EQ(parsed.value().family, c.family);
  EXPECT_EQ(parsed.value().bytes, c.bytes);
  EXPECT_EQ(parsed.value().port, c.port);
}

constexpr auto V4 = SocketAddress::Family::V4;
constexpr auto V6 = SocketAddress::Family::V6;

// In the accepted rows a double colon fills the missing groups with zeros: fe80::1:2 puts 0, 1, 0,
// 2 in the last four bytes. The refused rows sit just past a limit: 256 in an octet, 65536 as a
// port, a leading zero in 01, or eight written groups that leave a double colon nothing to
// replace.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSocketAddress,
    testing::Values(
        AddressCase{"192.168.1.50:9100", true, V4, {192, 168, 1, 50}, 9100},
        AddressCase{"0.0.0.0:0", true, V4, {0, 0, 0, 0}, 0},
        AddressCase{"255.255.255.255:65535", true, V4, {255, 255, 255, 255}, 65535},
        AddressCase{"[::1]:9100", true, V6, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 9100},
        AddressCase{
            "[fe80::1:2]:80", true, V6, {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2}, 80},
        AddressCase{"[2001:db8:0:0:0:0:0:1]:1",
                    true,
                    V6,
                    {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                    1},
        AddressCase{"[::ffff:10.0.0.1]:9100",
                    true,
                    V6,
                    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 10, 0, 0, 1},
                    9100},
        AddressCase{"[::]:9100", true, V6, {}, 9100},
        // Host names are never resolved.
        AddressCase{"printer.local:9100", false}, AddressCase{"localhost:9100", false},
        // IPv6 needs its brackets; without them the colons are ambiguous.
        AddressCase{"::1:9100", false}, AddressCase{"fe80::1:9100", false},
        AddressCase{"192.168.1.256:9100", false}, AddressCase{"192.168.1:9100", false},
        AddressCase{"192.168.1.1.1:9100", false}, AddressCase{"192.168.01.1:9100", false},
        AddressCase{"192.168.1.1:65536", false}, AddressCase{"192.168.1.1:", false},
        AddressCase{"192.168.1.1", false}, AddressCase{" 192.168.1.1:9100", false},
        AddressCase{"[::1::2]:9100", false}, AddressCase{"[1:2:3:4:5:6:7:8:9]:9100", false},
        AddressCase{"[1:2:3:4:5:6:7::8]:9100", false}, AddressCase{"[12345::]:9100", false},
        AddressCase{":9100", false}, AddressCase{"", false}));

TEST(Ipv4Text, IsDottedDecimal) {
  EXPECT_EQ(ipv4Text({192, 168, 1, 100}), "192.168.1.100");
  EXPECT_EQ(ipv4Text({10, 0, 0, 2}), "10.0.0.2");
}

}  // namespace
}  // namespace kovrin
