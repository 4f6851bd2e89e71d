/*
 * Checks the shell's pure decision logic by calling plain functions with values written in the
 * test: command-line parsing, the GPU switch, the development session script, and the lookup of
 * console assets and their MIME types. Apart from one read of a path that should not exist, no
 * file, window or network is involved. The larger tests are tables: a local Case struct pairs an
 * input with its expected result, and one loop runs the rows and prints the input when an
 * expectation fails. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "app/console_asset_path.h"
#include "app/dev_session.h"
#include "app/shell_options.h"

namespace kovrin {
namespace {

// Puts a program name in front, as in argv, so a case lists only the arguments that follow it.
ShellOptions parse(std::initializer_list<const char*> args) {
  QStringList list{QStringLiteral("kovrin")};
  for (const char* a : args) {
    list << QString::fromUtf8(a);
  }
  return parseShellOptions(list);
}

TEST(ShellOptions, MinimizedOnlyAsTheExactWholeArgument) {
  struct Case {
    // Brace-initializing the Case aggregate keeps each list's backing array alive as long as
    // `cases`. A constructor taking the list would lose that and leave it dangling.
    std::initializer_list<const char*> args;
    bool minimized;
  };
  const Case cases[] = {
      {{"--minimized"}, true},    {{"--profile", "/tmp/p", "--minimized"}, true},
      {{"--Minimized"}, false},   {{"--MINIMIZED"}, false},
      {{"--minimized=1"}, false}, {{"--minimizedx"}, false},
      {{"-minimized"}, false},    {{}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.args).minimized, c.minimized) << *c.args.begin();
  }
}

TEST(ShellOptions, DevelopmentOptionsTakeSeparateOrJoinedValues) {
  // `--unknown` stands directly before `--dev-session`, so the session path checked below also
  // shows that an unrecognized option does not swallow the argument after it.
  ShellOptions options =
      parse({"--backend-url", "http://127.0.0.1:8787/api/v1", "--remote-debugging-port=9333",
             "--profile", "/tmp/run1", "--print-to-pdf=/tmp/prints", "--unknown", "--dev-session",
             "/tmp/run1/session.json"});
  EXPECT_EQ(options.backendUrl, QStringLiteral("http://127.0.0.1:8787/api/v1"));
  EXPECT_EQ(options.remoteDebuggingPort, 9333);
  EXPECT_EQ(options.profileDir, QStringLiteral("/tmp/run1"));
  EXPECT_EQ(options.printToPdfDir, QStringLiteral("/tmp/prints"));
  EXPECT_EQ(options.devSessionFile, QStringLiteral("/tmp/run1/session.json"));
  EXPECT_FALSE(options.minimized);

  // A port that cannot be used leaves the optional empty instead of being clamped or read as 0:
  // 70000 is above 65535, the highest TCP port, `abc` is no number, and the last call gives no
  // value at all.
  EXPECT_FALSE(parse({"--remote-debugging-port", "70000"}).remoteDebuggingPort.has_value());
  EXPECT_FALSE(parse({"--remote-debugging-port", "abc"}).remoteDebuggingPort.has_value());
  EXPECT_FALSE(parse({"--remote-debugging-port"}).remoteDebuggingPort.has_value());
  // A bare --print-to-pdf names no folder, so prints keep going to the dialog.
  EXPECT_EQ(parse({"--print-to-pdf", "/tmp/p d f"}).printToPdfDir, QStringLiteral("/tmp/p d f"));
  EXPECT_TRUE(parse({"--print-to-pdf"}).printToPdfDir.isEmpty());
}

// The switch can come from the argument list or from a flags string, and either is enough. Both
// are matched by whole word: a substring search would wrongly accept `--disable-gpu-compositing`,
// and the row with extra blanks needs a split that tolerates them.
TEST(ShellOptions, GpuCountsAsDisabledOnlyForTheExactSwitch) {
  struct Case {
    QStringList arguments;
    const char* flags;
    bool disabled;
  };
  const QString program = QStringLiteral("kovrin");
  const Case cases[] = {
      {{program}, "", false},
      {{program}, "--disable-gpu", true},
      {{program}, "  --no-sandbox   --disable-gpu ", true},
      {{program, QStringLiteral("--disable-gpu")}, "", true},
      {{program}, "--disable-gpu-compositing", false},
      {{program}, "--disable-gpu-rasterization --enable-gpu", false},
      {{program, QStringLiteral("--disable-gpu=1")}, "", false},
      {{program, QStringLiteral("--disable-gpu-compositing")}, "--disable-gpux", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chromiumGpuDisabled(c.arguments, QString::fromLatin1(c.flags)), c.disabled)
        << c.arguments.join(QLatin1Char(' ')).toStdString() << " / " << c.flags;
  }
}

TEST(DevSession, RefusesFilesThatHoldNoSessionAndNamesTheField) {
  struct Case {
    const char* json;
    const char* error;  // a part of the error; nullptr when the session is usable
  };
  // A null `staff` or `printer` counts as absent, while a token of two blanks counts as missing.
  // The "not JSON" row lacks its outer closing brace. Ports must be whole and above zero, so
  // 9100.5 and 0 are both refused.
  const Case cases[] = {
      {R"({"token":"t1","seller":{"_id":"s1"}})", nullptr},
      {R"({"token":"t1","seller":{"_id":"s1"},"staff":null})", nullptr},
      {R"({"token":"t1","seller":{"_id":"s1"},"staff":{"permissions":[]}})", nullptr},
      {R"({"token":"t1","seller":{"_id":"s1"})", "not JSON"},
      {R"(["t1"])", "not a JSON object"},
      {R"({"seller":{"_id":"s1"}})", "\"token\""},
      {R"({"token":"  ","seller":{"_id":"s1"}})", "\"token\""},
      {R"({"token":"t1","seller":{}})", "\"seller\""},
      {R"({"token":"t1","seller":"s1"})", "\"seller\""},
      {R"({"token":"t1","seller":{"_id":"s1"},"staff":"s2"})", "\"staff\""},
      {R"({"token":"t1","seller":{"_id":"s1"},"printer":{"host":"127.0.0.1","port":9100}})",
       nullptr},
      {R"({"token":"t1","seller":{"_id":"s1"},"printer":null})", nullptr},
      // The address lands in a script: only an IP literal is taken, never text.
      {R"({"token":"t1","seller":{"_id":"s1"},"printer":{"host":"x');alert(1);//","port":1}})",
       "\"printer\""},
      {R"({"token":"t1","seller":{"_id":"s1"},"printer":{"host":"127.0.0.1","port":0}})",
       "\"printer\""},
      {R"({"token":"t1","seller":{"_id":"s1"},"printer":{"host":"127.0.0.1","port":9100.5}})",
       "\"printer\""},
      {R"({"token":"t1","seller":{"_id":"s1"},"printer":"127.0.0.1:9100"})", "\"printer\""},
  };
  for (const Case& c : cases) {
    const DevSessionScript script = devSessionScript(QByteArray(c.json));
    if (c.error == nullptr) {
      EXPECT_TRUE(script.error.isEmpty()) << c.json << ": " << script.error.toStdString();
      // Matches the serialized text exactly, so a space after the colon in the generated script
      // would fail here.
      EXPECT_TRUE(script.source.contains(QStringLiteral("\"token\":\"t1\""))) << c.json;
    } else {
      // Script and error exclude each other: a refused session yields no source that could be run
      // by mistake.
      EXPECT_TRUE(script.source.isEmpty()) << c.json;
      EXPECT_TRUE(script.error.contains(QString::fromUtf8(c.error)))
          << c.json << ": " << script.error.toStdString();
      // The error never repeats the token it was given.
      EXPECT_FALSE(script.error.contains(QStringLiteral("t1"))) << c.json;
    }
  }
  // A file that cannot be read is reported through the same `error` field as bad content.
  EXPECT_FALSE(readDevSessionScript(QStringLiteral("/nonexistent/session.json")).error.isEmpty());
  const DevSessionScript withPrinter = devSessionScript(
      R"({"token":"t1","seller":{"_id":"s1"},"printer":{"host":"127.0.0.1","port":9100}})");
  EXPECT_TRUE(withPrinter.source.contains(
      QStringLiteral("\"printer\":{\"host\":\"127.0.0.1\",\"port\":9100}")))
      << withPrinter.source.toStdString();
}

TEST(ConsoleAssetPath, ServesFilesAndFallsBackToTheEntryPage) {
  const QSet<QString> files{":/console/index.html", ":/console/assets/index-abc123.js",
                            ":/console/favicon.svg"};
  // Stands in for the real file check, so the lookup is tested without any bundled resources.
  auto isFile = [&](const QString& path) { return files.contains(path); };
  struct Case {
    const char* request;
    const char* served;
  };
  // The set holds only clean paths, so dot segments and doubled slashes must be resolved before
  // the lookup: `/assets/../favicon.svg` and `//favicon.svg` both have to end as
  // `:/console/favicon.svg`.
  const Case cases[] = {
      {"/", ":/console/index.html"},
      {"", ":/console/index.html"},
      {"/assets/index-abc123.js", ":/console/assets/index-abc123.js"},
      {"/favicon.svg", ":/console/favicon.svg"},
      // Client routes load the app.
      {"/orders", ":/console/index.html"},
      {"/settings/printer", ":/console/index.html"},
      {"/order/65a1b2", ":/console/index.html"},
      // Nothing outside the console's folder, however the path is written.
      {"/../shell/shell_bridge.js", ":/console/index.html"},
      {"/assets/../../shell/shell_bridge.js", ":/console/index.html"},
      {"/assets/../favicon.svg", ":/console/favicon.svg"},
      {"//favicon.svg", ":/console/favicon.svg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(consoleAssetPath(QString::fromUtf8(c.request), QStringLiteral(":/console"), isFile),
              QString::fromUtf8(c.served))
        << c.request;
  }
}

// Browsers refuse a module script without a JavaScript type, and streaming WebAssembly compilation
// requires `application/wasm`, so a wrong type here would stop the console from loading its code.
TEST(ConsoleAssetPath, ModuleScriptsAndWasmGetTypesTheBrowserAccepts) {
  EXPECT_EQ(consoleAssetMimeType(QStringLiteral(":/console/assets/a.js")), "text/javascript");
  // The upper-case extension checks that the type lookup ignores case.
  EXPECT_EQ(consoleAssetMimeType(QStringLiteral(":/console/assets/zxing.WASM")),
            "application/wasm");
  EXPECT_EQ(consoleAssetMimeType(QStringLiteral(":/console/index.html")), "text/html");
  EXPECT_EQ(consoleAssetMimeType(QStringLiteral(":/console/logo.svg")), "image/svg+xml");
  // A name without an extension gets the generic binary type.
  EXPECT_EQ(consoleAssetMimeType(QStringLiteral(":/console/LICENSE")), "application/octet-stream");
}

}  // namespace
}  // namespace kovrin
