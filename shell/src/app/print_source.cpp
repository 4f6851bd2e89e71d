#include "app/print_source.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kovrin {
namespace {
// Where the layout fix keeps what it changed, in the shell's own script world.
constexpr const char* kPrintFixKey = "kovrin.printLayoutFix";
}  // namespace

QString printFrameHtmlScript() {
  // The newest frame is the last one in the document: the console appends each print
  // frame to the body and removes it a little after printing.
  return QStringLiteral(R"JS((() => {
  const frames = document.querySelectorAll('iframe[%1]');
  if (frames.length === 0) return null;
  try {
    const doc = frames[frames.length - 1].contentDocument;
    if (!doc || !doc.documentElement) return '';
    const type = doc.doctype;
    let doctype = '';
    if (type) {
      doctype = '<!DOCTYPE ' + type.name;
      if (type.publicId) doctype += ' PUBLIC "' + type.publicId + '"';
      if (type.systemId) doctype += (type.publicId ? '' : ' SYSTEM') + ' "' + type.systemId + '"';
      doctype += '>';
    }
    return doctype + doc.documentElement.outerHTML;
  } catch (error) {
    return '';
  }
})())JS")
      .arg(QLatin1String(kPrintFrameAttribute));
}

PrintSource choosePrintSource(const QVariant& scriptValue) {
  // JavaScript null arrives as an invalid QVariant.
  if (!scriptValue.isValid()) {
    return {PrintSource::Kind::Page, {}};
  }
  if (scriptValue.typeId() == QMetaType::QString) {
    QString html = scriptValue.toString();
    if (!html.isEmpty()) {
      return {PrintSource::Kind::PrintFrame, std::move(html)};
    }
  }
  return {PrintSource::Kind::Unreadable, {}};
}

QString writeDocumentScript(const QString& html) {
  // The document travels as a JSON string literal, which JavaScript reads back exactly,
  // whatever quotes or backslashes it holds. JSON leaves U+2028 and U+2029 raw, and
  // engines older than ES2019 end a string literal there, so those two are escaped too.
  QString literal =
      QString::fromUtf8(QJsonDocument(QJsonArray{html}).toJson(QJsonDocument::Compact));
  literal.replace(QChar(0x2028), QLatin1String("\\u2028"));
  literal.replace(QChar(0x2029), QLatin1String("\\u2029"));
  return QStringLiteral(
             "(() => {\n"
             "  const html = %1[0];\n"
             "  document.open();\n"
             "  document.write(html);\n"
             "  document.close();\n"
             "  return true;\n"
             "})()")
      .arg(literal);
}

QString printLayoutFixScript() {
  // Two parts: a print-only rule for empty elements, which holds whatever the page
  // renders between now and the print, and a pass over the flex containers whose
  // children are all hidden, out of flow or blank text, which no selector can name.
  return QStringLiteral(R"JS((() => {
  const undo = [];
  const sheet = document.createElement('style');
  sheet.textContent = '@media print { :empty { row-gap: 0 !important; } }';
  (document.head || document.documentElement).appendChild(sheet);
  undo.push(() => sheet.remove());
  const inFlow = (node) => {
    if (node.nodeType === Node.TEXT_NODE) return node.textContent.trim() !== '';
    if (node.nodeType !== Node.ELEMENT_NODE) return false;
    const style = getComputedStyle(node);
    return style.display !== 'none' && style.position !== 'absolute' && style.position !== 'fixed';
  };
  const generates = (element, pseudo) => {
    const content = getComputedStyle(element, pseudo).content;
    return content !== 'none' && content !== 'normal';
  };
  let changed = 0;
  for (const element of document.querySelectorAll('*')) {
    const style = getComputedStyle(element);
    if (style.display !== 'flex' && style.display !== 'inline-flex') continue;
    if (style.rowGap === 'normal' || parseFloat(style.rowGap) === 0) continue;
    if ([...element.childNodes].some(inFlow)) continue;
    if (generates(element, '::before') || generates(element, '::after')) continue;
    const value = element.style.getPropertyValue('row-gap');
    const priority = element.style.getPropertyPriority('row-gap');
    element.style.setProperty('row-gap', '0px', 'important');
    undo.push(() => {
      if (value) element.style.setProperty('row-gap', value, priority);
      else element.style.removeProperty('row-gap');
    });
    changed += 1;
  }
  const key = Symbol.for('%1');
  window[key] = (window[key] || []).concat(undo);
  return changed;
})())JS")
      .arg(QLatin1String(kPrintFixKey));
}

QString undoPrintLayoutFixScript() {
  return QStringLiteral(R"JS((() => {
  const key = Symbol.for('%1');
  const undo = window[key] || [];
  delete window[key];
  undo.reverse().forEach((step) => step());
  return undo.length;
})())JS")
      .arg(QLatin1String(kPrintFixKey));
}

std::optional<QSizeF> documentPaperPoints(QSizeF firstPagePoints, QSizeF renderedPaperPoints) {
  // The engine rounds page sizes to whole pixels, a fraction of a point.
  constexpr qreal kTolerance = 1.5;
  if (firstPagePoints.isEmpty()) {
    return std::nullopt;
  }
  if (qAbs(firstPagePoints.width() - renderedPaperPoints.width()) <= kTolerance &&
      qAbs(firstPagePoints.height() - renderedPaperPoints.height()) <= kTolerance) {
    return std::nullopt;
  }
  return firstPagePoints;
}

QString documentStateScript() {
  return QStringLiteral(
      "document.readyState !== 'complete' ? 'loading'"
      " : document.fonts && document.fonts.status === 'loading' ? 'fonts' : 'ready'");
}

}  // namespace kovrin
