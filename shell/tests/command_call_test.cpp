/*
 * Tests the path of a page's command from its JSON arguments to its answer. The first tests call
 * the parser directly, comparing whole error messages for bad calls and converted fields for good
 * ones, and check the exact JSON text of a discovery result. The bridge tests then invoke commands
 * by id on a real ShellBridge, with loopback listeners as printers, and collect its settled
 * signals in a spy. Those signals need a running event loop, so the tests wait through Qt and
 * check the number of settlements before reading them.
 */
#include <gtest/gtest.h>
#include <poll.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "bridge/command_call.h"
#include "bridge/command_runner.h"
#include "bridge/shell_bridge.h"
#include "support/loopback_listener.h"

namespace kovrin {
namespace {

// Takes an object or an array at the top level, so that a case can also pass arguments of the
// wrong shape, such as [true]. Text that does not parse ends up as an empty array.
QJsonValue json(const char* text) {
  QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
  return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// The message is compared in full, so a change of wording in the parser has to be repeated in the
// table below.
struct RejectedCall {
  const char* command;
  const char* args;
  const char* message;
};

class RejectedCommandCall : public testing::TestWithParam<RejectedCall> {};

TEST_P(RejectedCommandCall, NamesTheCommandAndTheArgument) {
  auto parsed = parseCommandCall(QString::fromLatin1(GetParam().command), json(GetParam().args));
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error(), GetParam().message);
}

// The numbers sit just outside each range: 256 for a byte, and 4294967296, which is 2 to the power
// 32, for the baud. Nothing is coerced: the text "9100" is no port and 1 is no boolean. Items are
// counted from zero, so in [27,64,256] the bad one is item 2. Command names are case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RejectedCommandCall,
    testing::Values(
        RejectedCall{
            "print_escpos", R"({"host":"10.0.0.5","port":70000,"bytes":[]})",
            "print_escpos: argument 'port' must be an integer from 0 to 65535 (got 70000)"},
        RejectedCall{"print_escpos", R"({"host":"10.0.0.5","port":-1,"bytes":[]})",
                     "print_escpos: argument 'port' must be an integer from 0 to 65535 (got -1)"},
        RejectedCall{
            "print_escpos", R"({"host":"10.0.0.5","port":9100.5,"bytes":[]})",
            "print_escpos: argument 'port' must be an integer from 0 to 65535 (got 9100.5)"},
        RejectedCall{
            "print_escpos", R"({"host":"10.0.0.5","port":"9100","bytes":[]})",
            "print_escpos: argument 'port' must be an integer from 0 to 65535 (got \"9100\")"},
        RejectedCall{"print_escpos", R"({"host":"10.0.0.5","bytes":[]})",
                     "print_escpos: missing argument 'port'"},
        RejectedCall{"print_escpos", R"({"port":9100,"bytes":[]})",
                     "print_escpos: missing argument 'host'"},
        RejectedCall{"print_escpos", R"({"host":5,"port":9100,"bytes":[]})",
                     "print_escpos: argument 'host' must be a string (got 5)"},
        RejectedCall{
            "print_escpos", R"({"host":"10.0.0.5","port":9100,"bytes":[27,64,256]})",
            "print_escpos: argument 'bytes' must hold integers from 0 to 255; item 2 is 256"},
        RejectedCall{
            "print_escpos", R"({"host":"10.0.0.5","port":9100,"bytes":[-1]})",
            "print_escpos: argument 'bytes' must hold integers from 0 to 255; item 0 is -1"},
        RejectedCall{
            "print_escpos", R"({"host":"10.0.0.5","port":9100,"bytes":[1,"2"]})",
            "print_escpos: argument 'bytes' must hold integers from 0 to 255; item 1 is \"2\""},
        RejectedCall{"print_escpos", R"({"host":"10.0.0.5","port":9100,"bytes":"GxA="})",
                     "print_escpos: argument 'bytes' must be a list of bytes (got \"GxA=\")"},
        RejectedCall{"print_escpos_spooler", R"({"bytes":[]})",
                     "print_escpos_spooler: missing argument 'printerName'"},
        RejectedCall{
            "print_escpos_serial", R"({"portName":"COM5","baud":4294967296,"bytes":[]})",
            "print_escpos_serial: argument 'baud' must be an integer from 0 to 4294967295 or null "
            "(got 4294967296)"},
        RejectedCall{"print_escpos_serial", R"({"portName":"COM5","baud":9600})",
                     "print_escpos_serial: missing argument 'bytes'"},
        RejectedCall{"discover_printers", R"({"scanLan":"yes"})",
                     "discover_printers: argument 'scanLan' must be a boolean (got \"yes\")"},
        RejectedCall{"discover_printers", R"({"scanLan":1})",
                     "discover_printers: argument 'scanLan' must be a boolean (got 1)"},
        RejectedCall{"discover_printers", R"({})", "discover_printers: missing argument 'scanLan'"},
        RejectedCall{"discover_printers", R"([true])",
                     "discover_printers: arguments must be an object (got [true])"},
        RejectedCall{"open_drawer", R"({})", "unknown command 'open_drawer'"},
        RejectedCall{"Print_Escpos", R"({})", "unknown command 'Print_Escpos'"}));

TEST(CommandCall, WellFormedCallsConvertTheirArguments) {
  auto tcp = parseCommandCall(QStringLiteral("print_escpos"),
                              json(R"({"host":"[::1]","port":65535,"bytes":[0,27,255]})"));
  ASSERT_TRUE(tcp.ok()) << tcp.error();
  // std::get throws if the call holds another alternative, so this also checks that the command
  // name chose the right type.
  const auto& tcpCall = std::get<PrintTcpCall>(tcp.value());
  EXPECT_EQ(tcpCall.host, "[::1]");
  EXPECT_EQ(tcpCall.port, 65535);
  EXPECT_EQ(tcpCall.bytes, (std::vector<std::uint8_t>{0, 27, 255}));

  // A null or absent baud means the default speed.
  for (const char* args :
       {R"({"portName":"COM10","baud":null,"bytes":[]})", R"({"portName":"COM10","bytes":[]})"}) {
    auto serial = parseCommandCall(QStringLiteral("print_escpos_serial"), json(args));
    ASSERT_TRUE(serial.ok()) << serial.error();
    EXPECT_FALSE(std::get<PrintSerialCall>(serial.value()).baud.has_value());
  }
  auto fast = parseCommandCall(QStringLiteral("print_escpos_serial"),
                               json(R"({"portName":"COM10","baud":4294967295,"bytes":[]})"));
  ASSERT_TRUE(fast.ok());
  // An empty optional never equals a number, so this also proves that the baud was kept. The value
  // is the largest that 32 unsigned bits hold.
  EXPECT_EQ(std::get<PrintSerialCall>(fast.value()).baud, 4294967295u);

  auto discover =
      parseCommandCall(QStringLiteral("discover_printers"), json(R"({"scanLan":false})"));
  ASSERT_TRUE(discover.ok());
  EXPECT_FALSE(std::get<DiscoverPrintersCall>(discover.value()).scanLan);
}

// The result is compared as text because QJsonObject sorts its keys: a parsed copy would list lan,
// serial, system and hide the written order of lan, system, serial.
TEST(DiscoveryResultJson, KeepsKeyOrderAndEscapesTexts) {
  DiscoveryResult result;
  result.lan = {{"192.168.1.100", 9100}};
  // The name reads POS "80"\front, so both quotes and the backslash need escaping in the JSON. The
  // empty driver must still be written as a key.
  result.system = {{"POS \"80\"\\front", "USB001", ""}};
  result.serial = {{"/dev/rfcomm0", "bluetooth"}};
  EXPECT_EQ(discoveryResultJson(result),
            R"({"lan":[{"host":"192.168.1.100","port":9100}],)"
            R"("system":[{"name":"POS \"80\"\\front","port":"USB001","driver":""}],)"
            R"("serial":[{"port":"/dev/rfcomm0","kind":"bluetooth"}]})");
  EXPECT_EQ(discoveryResultJson({}), R"({"lan":[],"system":[],"serial":[]})");
}

// The bridge as the page uses it: every call settles once, on the main thread.
class ShellBridgeTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "command_call_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
  }

  // Waits until `count` settlements arrived (or 15 s passed).
  static void waitFor(QSignalSpy& spy, int count) {
    // At most 150 rounds of 100 ms, which makes the 15 s. Each wait runs the event loop, and
    // returns early when a signal arrives. Running out of time is not reported here, so callers
    // must check the count themselves.
    for (int i = 0; i < 150 && spy.count() < count; ++i) {
      spy.wait(100);
    }
  }
};

TEST_F(ShellBridgeTest, RejectedArgumentsSettleOnceAndNothingIsAttempted) {
  testing_support::LoopbackListener printer;
  ShellBridge bridge;
  QSignalSpy settled(&bridge, &ShellBridge::settled);
  QJsonObject args{{"host", "127.0.0.1"}, {"port", 70000}, {"bytes", QJsonArray{1, 2}}};
  bridge.invoke(QStringLiteral("c1"), QStringLiteral("print_escpos"), args);
  waitFor(settled, 1);
  // Keeps the event loop running a little longer, so that a wrong second settlement would arrive
  // and be counted.
  QTest::qWait(200);
  ASSERT_EQ(settled.count(), 1);
  // The signal carries the caller's id, then the success flag, then the answer as text.
  EXPECT_EQ(settled.at(0).at(0).toString(), QStringLiteral("c1"));
  EXPECT_FALSE(settled.at(0).at(1).toBool());
  pollfd pending{printer.fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&pending, 1, 0), 0);
}

TEST_F(ShellBridgeTest, TwoPrintsStartedTogetherBothSettleWithTheirOwnAnswer) {
  testing_support::LoopbackListener printer;
  auto received = printer.receiveOne();
  // The inner listener only lends its port number. It is gone at the end of the block, so a
  // connection to that port is refused.
  std::uint16_t closedPort;
  {
    testing_support::LoopbackListener gone;
    closedPort = gone.port();
  }
  ShellBridge bridge;
  QSignalSpy settled(&bridge, &ShellBridge::settled);
  bridge.invoke(
      QStringLiteral("ok"), QStringLiteral("print_escpos"),
      QJsonObject{{"host", "127.0.0.1"}, {"port", printer.port()}, {"bytes", QJsonArray{27, 64}}});
  bridge.invoke(QStringLiteral("refused"), QStringLiteral("print_escpos"),
                QJsonObject{{"host", "127.0.0.1"}, {"port", closedPort}, {"bytes", QJsonArray{1}}});
  waitFor(settled, 2);
  QTest::qWait(100);
  ASSERT_EQ(settled.count(), 2);
  // The two prints may settle in either order, so answers are looked up by id. A repeated id would
  // overwrite its entry here, which is why the count is checked first.
  std::map<QString, std::pair<bool, QString>> answers;
  for (const auto& signal : settled) {
    answers[signal.at(0).toString()] = {signal.at(1).toBool(), signal.at(2).toString()};
  }
  EXPECT_EQ(answers[QStringLiteral("ok")], std::make_pair(true, QStringLiteral("null")));
  EXPECT_EQ(answers[QStringLiteral("refused")].first, false);
  // Looking up a missing id creates an entry of false and empty text, which would pass the check
  // above; the full message rules that out. Error 111 is Linux's number for a refused connection.
  EXPECT_EQ(
      answers[QStringLiteral("refused")].second,
      QStringLiteral("could not reach printer at 127.0.0.1:%1 - Connection refused (os error 111)")
          .arg(closedPort));
  // get() blocks until the listener has its bytes, and shows that the other print's single byte 1
  // did not end up here.
  EXPECT_EQ(received.get(), (std::vector<std::uint8_t>{27, 64}));
}

TEST_F(ShellBridgeTest, DiscoveryWithoutTheNetworkScanAnswersWithThreeLists) {
  ShellBridge bridge;
  QSignalSpy settled(&bridge, &ShellBridge::settled);
  bridge.invoke(QStringLiteral("d"), QStringLiteral("discover_printers"),
                QJsonObject{{"scanLan", false}});
  waitFor(settled, 1);
  ASSERT_EQ(settled.count(), 1);
  ASSERT_TRUE(settled.at(0).at(1).toBool());
  const QJsonObject result =
      QJsonDocument::fromJson(settled.at(0).at(2).toString().toUtf8()).object();
  // keys() returns the names sorted, not in the order they were written. Only the lan list has a
  // known content, empty without the scan; the other two depend on the machine running the test.
  EXPECT_EQ(result.keys(), (QStringList{"lan", "serial", "system"}));
  EXPECT_TRUE(result.value("lan").toArray().isEmpty());
}

}  // namespace
}  // namespace kovrin
