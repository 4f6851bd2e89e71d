#pragma once

#include <QSizeF>
#include <QString>
#include <QVariant>

#include <optional>

namespace kovrin {

// The console prints a document by writing it into a hidden frame marked with this
// attribute and calling that frame's print(). The web engine reports such a print as a
// print of the whole page, so the shell looks the frame up itself.
inline constexpr const char* kPrintFrameAttribute = "data-kovrin-print-frame";

// Script for the console's page. Its value is null when the page has no print frame,
// the newest print frame's document (doctype included) as HTML, or an empty string when
// that frame's document cannot be read.
QString printFrameHtmlScript();

// What a print request prints.
struct PrintSource {
  enum class Kind {
    Page,        // no print frame: the page itself, as a browser would print it
    PrintFrame,  // the document in `html`
    Unreadable,  // a print frame whose document could not be read: print nothing
  };
  Kind kind = Kind::Page;
  QString html;
};

// Reads the value of printFrameHtmlScript() as the page returned it.
PrintSource choosePrintSource(const QVariant& scriptValue);

// Script that replaces the current document with `html`, the way the console wrote it
// into its frame; relative addresses resolve against the page's URL.
QString writeDocumentScript(const QString& html);

// Scripts run around each print of a page. The web engine never finishes printing a
// flex container that has a row gap but no flex items (the console's empty message
// areas are such containers); without items the gap shows nothing, so the first script
// takes it out of those containers and the second puts back what was there before.
QString printLayoutFixScript();
QString undoPrintLayoutFixScript();

// The paper a print must use, in points: the size of the document's first page when its
// CSS names a page size, which shows as a first page that differs from the paper it was
// rendered on. Otherwise none, and the paper chosen in the print dialog stays (a receipt
// names no length; the roll in the printer gives it).
std::optional<QSizeF> documentPaperPoints(QSizeF firstPagePoints, QSizeF renderedPaperPoints);

// Script whose value says how far the document is: "loading" until it and its
// resources have loaded, "fonts" while web fonts are still loading, then "ready".
QString documentStateScript();

}  // namespace kovrin
