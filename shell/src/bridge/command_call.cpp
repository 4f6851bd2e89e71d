/*
 * Turns a command name and JSON arguments from the page into one typed CommandCall, or into an
 * error text that says what was wrong. parseCommandCall() checks the name, then that the arguments
 * form an object, and then has an ArgumentReader fetch the fields of that command. The reader
 * holds the first error it meets, and finish() decides at the end whether the call or the error is
 * returned.
 */
#include "bridge/command_call.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace kovrin {
namespace {

// The JSON of a rejected value, cut short: the message must stay readable when the
// value is a megabyte of bytes.
QString describe(const QJsonValue& value) {
  if (value.isUndefined()) {
    return QStringLiteral("nothing");
  }
  QString text;
  if (value.isArray()) {
    text = QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
  } else if (value.isObject()) {
    text = QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
  } else {
    // QJsonDocument takes only arrays and objects, so a bare value is wrapped in an array and the
    // brackets are cut off again: 70000 becomes [70000] and then 70000.
    text = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
               .mid(1)
               .chopped(1);
  }
  constexpr int kLimit = 40;
  return text.size() > kLimit ? text.left(kLimit) + QStringLiteral("...") : text;
}

// Reads arguments one by one and remembers the first error. After that, each read returns an empty
// or zero default without checking anything, so a caller can fill all its fields in a row and test
// for failure once.
class ArgumentReader {
 public:
  ArgumentReader(QString command, QJsonObject args)
      : command_(std::move(command)), args_(std::move(args)) {}

  bool failed() const { return error_.has_value(); }
  std::string error() const { return error_.value_or(std::string()); }

  std::string string(const char* name) {
    QJsonValue value = required(name);
    if (failed()) {
      return {};
    }
    if (!value.isString()) {
      fail(name, QStringLiteral("must be a string"), value);
      return {};
    }
    // A NUL would cut a printer or port name short on its way to the system.
    if (value.toString().contains(QChar(u'\0'))) {
      fail(name, QStringLiteral("must not contain NUL characters"),
           QJsonValue(QJsonValue::Undefined));
      return {};
    }
    return value.toString().toStdString();
  }

  bool boolean(const char* name) {
    QJsonValue value = required(name);
    if (failed()) {
      return false;
    }
    if (!value.isBool()) {
      fail(name, QStringLiteral("must be a boolean"), value);
      return false;
    }
    return value.toBool();
  }

  std::optional<std::uint64_t> integer(const char* name, std::uint64_t max, bool nullable) {
    // A nullable argument bypasses required(), which would record an absent key as an error.
    // Absent and null both give an empty result with no error; only failed() tells that apart from
    // a refused value.
    QJsonValue value = nullable ? args_.value(QLatin1String(name)) : required(name);
    if (failed()) {
      return std::nullopt;
    }
    if (nullable && (value.isNull() || value.isUndefined())) {
      return std::nullopt;
    }
    auto whole = wholeNumber(value, max);
    if (!whole) {
      fail(name,
           QStringLiteral("must be an integer from 0 to %1%2")
               .arg(max)
               .arg(nullable ? QStringLiteral(" or null") : QString()),
           value);
    }
    return whole;
  }

  std::vector<std::uint8_t> bytes(const char* name) {
    QJsonValue value = required(name);
    if (failed()) {
      return {};
    }
    if (!value.isArray()) {
      fail(name, QStringLiteral("must be a list of bytes"), value);
      return {};
    }
    const QJsonArray array = value.toArray();
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(array.size()));
    for (qsizetype i = 0; i < array.size(); ++i) {
      auto byte = wholeNumber(array.at(i), 255);
      if (!byte) {
        // For [27, 300] the message says that item 1 is 300. The item is already in the rule text,
        // so Undefined is passed to stop fail() from adding a value of its own. An empty list
        // never gets here and is accepted.
        fail(name,
             QStringLiteral("must hold integers from 0 to 255; item %1 is %2")
                 .arg(i)
                 .arg(describe(array.at(i))),
             QJsonValue(QJsonValue::Undefined));
        return {};
      }
      out.push_back(static_cast<std::uint8_t>(*byte));
    }
    return out;
  }

 private:
  static std::optional<std::uint64_t> wholeNumber(const QJsonValue& value, std::uint64_t max) {
    if (!value.isDouble()) {
      return std::nullopt;
    }
    const double number = value.toDouble();
    // JSON numbers are read as doubles, so 3.0 passes as 3, while 3.5, -1 and values above max are
    // refused. These checks must precede the cast, because converting a double that does not fit
    // the integer type is undefined behaviour.
    if (!std::isfinite(number) || number < 0 || number != std::floor(number) ||
        number > static_cast<double>(max)) {
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(number);
  }

  QJsonValue required(const char* name) {
    if (failed()) {
      return {};
    }
    QJsonValue value = args_.value(QLatin1String(name));
    // Only an absent key counts as missing. An explicit null is returned as it is and then refused
    // by the caller's type check, with "got null" in the message.
    if (value.isUndefined()) {
      error_ = QStringLiteral("%1: missing argument '%2'")
                   .arg(command_, QLatin1String(name))
                   .toStdString();
    }
    return value;
  }

  void fail(const char* name, const QString& rule, const QJsonValue& value) {
    QString text = QStringLiteral("%1: argument '%2' %3").arg(command_, QLatin1String(name), rule);
    if (!value.isUndefined()) {
      text += QStringLiteral(" (got %1)").arg(describe(value));
    }
    error_ = text.toStdString();
  }

  QString command_;
  QJsonObject args_;
  std::optional<std::string> error_;
};

// Defaults that the reader handed out after an error never leave this function, as a recorded
// error replaces the whole call.
template <typename Call>
Result<CommandCall> finish(const ArgumentReader& reader, Call call) {
  if (reader.failed()) {
    return Result<CommandCall>::failure(reader.error());
  }
  return CommandCall(std::move(call));
}

}  // namespace

Result<CommandCall> parseCommandCall(const QString& command, const QJsonValue& args) {
  const bool known = command == QLatin1String("discover_printers") ||
                     command == QLatin1String("print_escpos_spooler") ||
                     command == QLatin1String("print_escpos") ||
                     command == QLatin1String("print_escpos_serial");
  if (!known) {
    return Result<CommandCall>::failure(
        QStringLiteral("unknown command '%1'").arg(command.left(64)).toStdString());
  }
  if (!args.isObject()) {
    return Result<CommandCall>::failure(QStringLiteral("%1: arguments must be an object (got %2)")
                                            .arg(command, describe(args))
                                            .toStdString());
  }
  ArgumentReader reader(command, args.toObject());
  if (command == QLatin1String("discover_printers")) {
    DiscoverPrintersCall call;
    call.scanLan = reader.boolean("scanLan");
    return finish(reader, call);
  }
  if (command == QLatin1String("print_escpos_spooler")) {
    PrintSpoolerCall call;
    call.printerName = reader.string("printerName");
    call.bytes = reader.bytes("bytes");
    return finish(reader, std::move(call));
  }
  if (command == QLatin1String("print_escpos")) {
    PrintTcpCall call;
    call.host = reader.string("host");
    // The limit of 65535 makes the narrowing cast lossless. The fallback 0 is used only after an
    // error, when finish() drops the call.
    call.port = static_cast<std::uint16_t>(reader.integer("port", 65535, false).value_or(0));
    call.bytes = reader.bytes("bytes");
    return finish(reader, std::move(call));
  }
  // Only print_escpos_serial gets this far, because the name check above lets nothing else
  // through. A command added to that check needs its own branch before this point, or its
  // arguments would be read as those of a serial print.
  PrintSerialCall call;
  call.portName = reader.string("portName");
  auto baud = reader.integer("baud", 4294967295ULL, true);
  call.baud = baud ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*baud)) : std::nullopt;
  call.bytes = reader.bytes("bytes");
  return finish(reader, std::move(call));
}

}  // namespace kovrin
