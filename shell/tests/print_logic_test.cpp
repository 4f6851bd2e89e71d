/*
 * Checks the decisions behind printing without a browser or a printer: which document is printed,
 * when it is ready, on what paper and under which file name. The script tests evaluate a fake
 * document first and then the generated script in the same engine, and read back both its value
 * and what the fake recorded. Each of their cases gets a new engine, so no global survives into
 * the next. The other tests pass plain values to C++ functions, or write real files inside
 * temporary directories that are removed afterwards.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QTemporaryDir>
#include <QVariantMap>

#include <optional>

#include "app/print_pdf_folder.h"
#include "app/print_source.h"

namespace kovrin {
namespace {

// The page scripts run in the web engine; here they run against a few plain objects
// shaped like the parts of the DOM they read, in Qt's own JavaScript engine.
// QJSEngine needs an application object; one serves every test in this process.
void ensureApplication() {
  // QCoreApplication keeps references to argc and argv, so both must live as long as it does. As
  // function statics they are set up on the first call, and later calls change nothing.
  static int argc = 1;
  static char name[] = "print_logic_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
}

// The setup must be evaluated first, because the script reads the globals it defines. Errors are
// recorded with EXPECT, since ASSERT cannot be used in a function that returns a value; after an
// error the caller still gets the error value and goes on to its own checks.
QJSValue run(QJSEngine& engine, const QString& setup, const QString& script) {
  const QJSValue prepared = engine.evaluate(setup);
  EXPECT_FALSE(prepared.isError()) << prepared.toString().toStdString();
  const QJSValue value = engine.evaluate(script);
  EXPECT_FALSE(value.isError()) << value.toString().toStdString();
  return value;
}

// The fake page returns its frames whatever selector it is given and stores the selector in
// "asked" for a later check. The html5 doctype has empty ids, which is the case that must come out
// as the short form.
const char* const kFrameHelpers = R"JS(
  const doc = (html, doctype) => ({ doctype, documentElement: { outerHTML: html } });
  const html5 = { name: 'html', publicId: '', systemId: '' };
  const page = (frames) => ({
    querySelectorAll(selector) { this.asked = selector; return frames; },
  });
)JS";

// The script has three kinds of answer: null when there is no frame, an empty string when the
// newest frame has no readable document, and otherwise the doctype followed by the outer HTML.
// With the frames OLD and NEW, only NEW may come back.
TEST(PrintFrameScript, TakesTheNewestPrintFrameOrSaysWhyNot) {
  struct Case {
    const char* name;
    const char* document;                 // expression for the page's document
    std::optional<const char*> expected;  // nullopt: the script's value is null
  };
  const Case cases[] = {
      {"no print frame", "page([])", std::nullopt},
      {"one frame", "page([{ contentDocument: doc('<html><body>RECEIPT</body></html>', html5) }])",
       "<!DOCTYPE html><html><body>RECEIPT</body></html>"},
      {"the newest of several",
       "page([{ contentDocument: doc('<html>OLD</html>', html5) },"
       "      { contentDocument: doc('<html>NEW</html>', html5) }])",
       "<!DOCTYPE html><html>NEW</html>"},
      // An older frame must not be printed in place of the one that asked.
      {"newest frame without a document",
       "page([{ contentDocument: doc('<html>OLD</html>', html5) }, { contentDocument: null }])",
       ""},
      {"document that cannot be read",
       "page([{ get contentDocument() { throw new Error('SecurityError'); } }])", ""},
      {"no doctype (quirks mode kept)", "page([{ contentDocument: doc('<html>Q</html>', null) }])",
       "<html>Q</html>"},
      {"legacy doctype",
       "page([{ contentDocument: doc('<html>L</html>', { name: 'html',"
       " publicId: '-//W3C//DTD HTML 4.01//EN', systemId: 'http://www.w3.org/TR/html4/strict.dtd' "
       "})"
       " }])",
       R"(<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd"><html>L</html>)"},
  };
  for (const Case& c : cases) {
    ensureApplication();
    QJSEngine engine;
    // The case's expression is placed into a var statement, which makes "document" a global that
    // the separately evaluated script can see.
    const QString setup = QString::fromUtf8(kFrameHelpers) +
                          QStringLiteral("var document = %1;").arg(QString::fromUtf8(c.document));
    const QJSValue value = run(engine, setup, printFrameHtmlScript());
    if (c.expected) {
      EXPECT_EQ(value.toString(), QString::fromUtf8(*c.expected)) << c.name;
    } else {
      // Null is tested as such, because toString would turn it into the text "null" and hide the
      // difference from a real string.
      EXPECT_TRUE(value.isNull()) << c.name << ": " << value.toString().toStdString();
    }
    // Since the fake ignores the selector, this is the check that the script asks for the marked
    // iframes and not for any iframe on the page.
    EXPECT_EQ(engine.evaluate(QStringLiteral("document.asked")).toString(),
              QStringLiteral("iframe[data-kovrin-print-frame]"))
        << c.name;
  }
}

// An invalid QVariant stands for the script's null and means the page itself, while a valid
// QVariant holding an empty string means a frame that could not be read. Code that only looked at
// toString would confuse the two.
TEST(PrintFrameScript, ValueDecidesWhatIsPrinted) {
  struct Case {
    const char* name;
    QVariant value;
    PrintSource::Kind kind;
  };
  const Case cases[] = {
      {"null: no print frame", QVariant(), PrintSource::Kind::Page},
      {"a document", QVariant(QStringLiteral("<!DOCTYPE html><html></html>")),
       PrintSource::Kind::PrintFrame},
      {"empty: frame without a readable document", QVariant(QString()),
       PrintSource::Kind::Unreadable},
      {"anything else", QVariant(42), PrintSource::Kind::Unreadable},
      {"an object", QVariant(QVariantMap{{QStringLiteral("html"), QStringLiteral("<html>")}}),
       PrintSource::Kind::Unreadable},
  };
  for (const Case& c : cases) {
    const PrintSource source = choosePrintSource(c.value);
    EXPECT_EQ(source.kind, c.kind) << c.name;
    // The html is filled only for a print frame. The number 42 would convert to the text "42", so
    // this also shows that a rejected value does not leak into the source.
    EXPECT_EQ(source.html, c.kind == PrintSource::Kind::PrintFrame ? c.value.toString() : QString())
        << c.name;
  }
}

// The texts are ones that break careless embedding in a script: both quote styles and backticks, a
// closing script tag, backslashes that look like escapes, %1 that QString::arg would replace, the
// U+2028 and U+2029 separators, a NUL character and an empty document.
TEST(WriteDocumentScript, WritesTheDocumentExactlyAndClosesIt) {
  const QString documents[] = {
      QStringLiteral(
          "<!DOCTYPE html><html><body><h1>RECEIPT TEST-123</h1>KES 1,234.00</body></html>"),
      QStringLiteral("<script>const a = \"double\" + 'single' + `tick ${1}`;</script></html>"),
      QStringLiteral("back\\slash \\n \\u0041 and a real\nnew line\tand tab"),
      QStringLiteral("%1 %2 %L1 placeholders stay as they are"),
      QString::fromUtf8("line\u2028separator\u2029 · emoji \U0001F9FE · KSh — “quotes”"),
      QStringLiteral("nul ") + QChar(0) + QStringLiteral(" inside"),
      QString(),
  };
  for (const QString& html : documents) {
    ensureApplication();
    QJSEngine engine;
    // The fake appends each written piece, so the text comparison alone would accept a document
    // split over several writes; the recorded list of calls rules that out.
    const QJSValue value =
        run(engine,
            QStringLiteral("var calls = []; var written = '';"
                           "var document = {"
                           "  open() { calls.push('open'); },"
                           "  write(text) { calls.push('write'); written += text; },"
                           "  close() { calls.push('close'); } };"),
            writeDocumentScript(html));
    EXPECT_TRUE(value.toBool());
    EXPECT_EQ(engine.evaluate(QStringLiteral("written")).toString(), html) << html.toStdString();
    EXPECT_EQ(engine.evaluate(QStringLiteral("calls.join(' ')")).toString(),
              QStringLiteral("open write close"));
  }
}

// The load state is judged before the fonts: "interactive" still counts as loading, and fonts
// already loaded do not help a page that is "loading". A complete document without a fonts object
// is ready, so a missing font interface must not make the wait endless.
TEST(DocumentStateScript, WaitsForTheLoadThenForWebFonts) {
  struct Case {
    const char* document;
    const char* state;
  };
  const Case cases[] = {
      {"{ readyState: 'loading', fonts: { status: 'loaded' } }", "loading"},
      {"{ readyState: 'interactive', fonts: { status: 'loading' } }", "loading"},
      {"{ readyState: 'complete', fonts: { status: 'loading' } }", "fonts"},
      {"{ readyState: 'complete', fonts: { status: 'loaded' } }", "ready"},
      {"{ readyState: 'complete' }", "ready"},
  };
  for (const Case& c : cases) {
    ensureApplication();
    QJSEngine engine;
    const QJSValue value =
        run(engine, QStringLiteral("var document = %1;").arg(QString::fromUtf8(c.document)),
            documentStateScript());
    EXPECT_EQ(value.toString(), QString::fromUtf8(c.state)) << c.document;
  }
}

// The first page's size is compared side by side with the given paper, in points. The rounded A4
// differs by 0.32 and 0.03 and is ignored, while a width 2 points larger counts as the document's
// own. Landscape A4 also overrides, because its sides are compared without being swapped.
TEST(DocumentPaper, OnlyAPageSizeTheDocumentNamesOverridesThePrinterPaper) {
  const QSizeF a4(595.28, 841.89);
  struct Case {
    const char* name;
    QSizeF firstPage;
    std::optional<QSizeF> paper;
  };
  const Case cases[] = {
      // The engine's rounding of the paper it was given is not a size of the document's.
      {"no size named (rounded A4)", {594.96, 841.92}, std::nullopt},
      {"no size named (exact)", a4, std::nullopt},
      {"80 mm receipt page", {227.04, 340.08}, QSizeF(227.04, 340.08)},
      {"US Letter", {612, 792}, QSizeF(612, 792)},
      {"A4 turned to landscape", {841.92, 594.96}, QSizeF(841.92, 594.96)},
      {"just past the rounding", {595.28 + 2, 841.89}, QSizeF(597.28, 841.89)},
      {"no page at all", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    // QSizeF compares with a small tolerance, so 595.28 + 2 matches 597.28 even if the
    // floating-point sum is not bit for bit the same.
    EXPECT_EQ(documentPaperPoints(c.firstPage, a4), c.paper) << c.name;
  }
}

// Four digits is the least width, not a limit: 42 is padded to 0042 and 10000 takes five digits.
TEST(PrintPdfFolder, NamesAndNumbersFollowTheFilesAlreadyThere) {
  EXPECT_EQ(printPdfFileName(1), QStringLiteral("print-0001.pdf"));
  EXPECT_EQ(printPdfFileName(42), QStringLiteral("print-0042.pdf"));
  EXPECT_EQ(printPdfFileName(9999), QStringLiteral("print-9999.pdf"));
  EXPECT_EQ(printPdfFileName(10000), QStringLiteral("print-10000.pdf"));

  struct Case {
    QStringList names;
    int next;
  };
  // Numbers are compared by value, since as text print-10000 would sort before print-9999. A name
  // counts only if the whole of it fits, with matching case and enough digits, so print-12.pdf is
  // passed over and the last list starts again at 1.
  const Case cases[] = {
      {{}, 1},
      {{"print-0001.pdf", "print-0002.pdf"}, 3},
      // The highest counts, not how many there are: a deleted print leaves a gap.
      {{"print-0007.pdf", "print-0002.pdf"}, 8},
      {{"print-9999.pdf"}, 10000},
      {{"print-10000.pdf", "print-0003.pdf"}, 10001},
      // Only the shell's own names.
      {{"print-0009.pdf.part", ".print-AbC123.part", "print-12.pdf", "Print-0005.pdf",
        "print-0005.PDF", "print-00x1.pdf", "receipt.pdf"},
       1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nextPrintPdfNumber(c.names), c.next) << c.names.join(QLatin1Char(' ')).toStdString();
  }
}

// A file that cannot be opened gives a marker text instead of empty bytes, so the failure shows up
// in the comparison and is not taken for an empty file.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TEST(PrintPdfFolder, WritesNumberedFilesIntoAFolderItCreates) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  // Neither "prints" nor "today" exists yet, so the first write has to create both levels.
  const QString dir = root.filePath(QStringLiteral("prints/today"));

  const WrittenPrintPdf first = writePrintPdf(dir, "%PDF-first");
  ASSERT_TRUE(first.error.isEmpty()) << first.error.toStdString();
  EXPECT_EQ(first.path, QDir(dir).absoluteFilePath(QStringLiteral("print-0001.pdf")));
  const WrittenPrintPdf second = writePrintPdf(dir, "%PDF-second");
  EXPECT_EQ(second.path, QDir(dir).absoluteFilePath(QStringLiteral("print-0002.pdf")));

  // A print kept from an earlier run is left alone.
  QFile earlier(QDir(dir).absoluteFilePath(QStringLiteral("print-0005.pdf")));
  // Placing number 5 after 1 and 2 leaves a gap; the next print must become 6 and not fill in 3.
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  earlier.write("%PDF-earlier");
  // Closing writes out the buffered bytes, so the later read by name sees them.
  earlier.close();
  const WrittenPrintPdf third = writePrintPdf(dir, "%PDF-third");
  EXPECT_EQ(third.path, QDir(dir).absoluteFilePath(QStringLiteral("print-0006.pdf")));

  EXPECT_EQ(readAll(first.path), "%PDF-first");
  EXPECT_EQ(readAll(second.path), "%PDF-second");
  EXPECT_EQ(readAll(earlier.fileName()), "%PDF-earlier");
  EXPECT_EQ(readAll(third.path), "%PDF-third");
  // Nothing half-written is left behind.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{"print-0001.pdf", "print-0002.pdf", "print-0005.pdf", "print-0006.pdf"}));
}

// Covers two ways a folder can be unusable: the path is itself a file, or a parent of it is. A
// file in the way works whatever the user's rights, whereas permission bits would not stop root.
TEST(PrintPdfFolder, AFolderThatCannotBeWrittenIsNamedInTheError) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString file = root.filePath(QStringLiteral("not-a-folder"));
  QFile blocker(file);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.write("keep me");
  blocker.close();

  struct Case {
    QString dir;
    const char* reason;
  };
  const Case cases[] = {
      {file, "it is a file, not a folder"},
      {file + QStringLiteral("/prints"), "the folder cannot be created"},
  };
  for (const Case& c : cases) {
    // Both values go into one arg call, which replaces them in a single pass, so a percent sign in
    // the temporary path could not be taken for the second placeholder.
    const QString expected = QStringLiteral("cannot write prints to %1: %2").arg(c.dir, c.reason);
    EXPECT_EQ(preparePrintPdfFolder(c.dir), expected);
    // Writing must report the same text as preparing the folder and leave the path empty, so a
    // caller can tell failure from either field.
    const WrittenPrintPdf written = writePrintPdf(c.dir, "%PDF");
    EXPECT_EQ(written.error, expected);
    EXPECT_TRUE(written.path.isEmpty());
  }
  // The file standing in the way must come through both attempts with its content unchanged.
  EXPECT_EQ(readAll(file), "keep me");
}

}  // namespace
}  // namespace kovrin
