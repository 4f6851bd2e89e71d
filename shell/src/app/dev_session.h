#pragma once

#include <QByteArray>
#include <QString>

namespace kovrin {

// A signed-in session handed to the console for development runs (`--dev-session FILE`),
// so that `make run` lands on the dashboard without typing a password and a code.
struct DevSessionScript {
  QString source;  // the page script; empty when the file holds no usable session
  QString error;   // why not, naming the faulty field (never the token itself)
};

// The page script that stores the session of `json` ({"token": text, "seller": object,
// "staff": object or null}) the way the console keeps a session, when the console has no
// session stored yet and only once per window, so that signing out sticks.
DevSessionScript devSessionScript(const QByteArray& json);

// The same, read from the file at `path`; a missing or unreadable file is an error.
DevSessionScript readDevSessionScript(const QString& path);

}  // namespace kovrin
