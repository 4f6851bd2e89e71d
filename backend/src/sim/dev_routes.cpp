#include <cmath>
#include <string>

#include "app/routes.h"
#include "commerce/text_format.h"
#include "http/http_error.h"

// The development mailbox as a page and as JSON. These routes exist only on this
// development server (the hosted service sends real e-mails and WhatsApp messages); they
// sit outside /api/v1 and need no sign-in, so that tests and a developer can read the
// codes the server "sent".
namespace kovrin::backend {
namespace {

// Keeps the order it is given, so "newest first" in the heading relies on Mailbox::messages().
// Message fields and the filter are free text and must pass through htmlEscape() before they join
// the markup.
std::string mailboxPage(const std::vector<Mailbox::Message>& messages, const std::string& to) {
  std::string page =
      "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<title>Kovrin development mailbox</title><style>"
      "body{font-family:system-ui,sans-serif;margin:2rem;max-width:60rem;color:#1f2937}"
      "article{border:1px solid #d1d5db;border-radius:8px;padding:1rem;margin:1rem 0}"
      ".meta{color:#6b7280;font-size:.9rem}.code{font-size:1.4rem;font-weight:700;"
      "letter-spacing:.2em}pre{white-space:pre-wrap;font-family:inherit}"
      "</style></head><body><h1>Development mailbox</h1>"
      "<p class=\"meta\">What this development server would have sent by e-mail or WhatsApp, "
      "newest first.";
  if (!to.empty()) {
    page += " Only messages to " + htmlEscape(to) + ".";
  }
  page += "</p>\n";
  if (messages.empty()) {
    page += "<p>No messages yet.</p>\n";
  }
  for (const auto& message : messages) {
    page += "<article><h2>" + htmlEscape(message.subject) + "</h2><p class=\"meta\">" +
            htmlEscape(message.channel) + " to " + htmlEscape(message.to) + " at " +
            htmlEscape(message.sentAt) + "</p>";
    if (!message.code.empty()) {
      page += "<p>Code: <span class=\"code\">" + htmlEscape(message.code) + "</span></p>";
    }
    page += "<pre>" + htmlEscape(message.body) + "</pre></article>\n";
  }
  page += "</body></html>\n";
  return page;
}

// The longest single move of the development clock: ten years.
constexpr double kMaxAdvanceHours = 10 * 366 * 24;

Json clockJson(const ChangeClock& clock) {
  const auto offset = clock.offset();
  return {{"now", isoTime(clock.now())},
          {"offset_hours", static_cast<double>(offset.count()) / 3'600'000.0},
          {"offset_ms", offset.count()}};
}

}  // namespace

void registerDevRoutes(Api& api, Services& services) {
  Mailbox& mailbox = services.mailbox;
  api.server().Get("/dev/mailbox",
                   [&mailbox](const httplib::Request& request, httplib::Response& response) {
                     const std::string to = request.get_param_value("to");
                     Json messages = Json::array();
                     for (const auto& message : mailbox.messages(to)) {
                       messages.push_back(Mailbox::toJson(message));
                     }
                     response.set_content(Json{{"messages", messages}}.dump(), kJsonContentType);
                   });
  api.server().Get("/dev/mailbox.html", [&mailbox](const httplib::Request& request,
                                                   httplib::Response& response) {
    const std::string to = request.get_param_value("to");
    response.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    response.set_content(mailboxPage(mailbox.messages(to), to), "text/html; charset=utf-8");
  });

  // The server's clock, for trying the rules that depend on the time without waiting:
  // GET answers {"now", "offset_hours", "offset_ms"}; POST {"advance_hours": N} moves the
  // clock N hours (a fraction allowed, above 0) further ahead of the real time and answers
  // the same. It only moves forward, so change stamps keep their order; every rule reads
  // this clock, so sign-in codes and sessions age with it too. A restart starts from the
  // real time again (or from --clock-offset-hours).
  ChangeClock& clock = services.clock;
  api.server().Get("/dev/clock", [&clock](const httplib::Request&, httplib::Response& response) {
    response.set_content(clockJson(clock).dump(), kJsonContentType);
  });
  api.server().Post(
      "/dev/clock", [&clock](const httplib::Request& request, httplib::Response& response) {
        try {
          const Json body = Json::parse(request.body.empty() ? "{}" : request.body, nullptr, false);
          if (!body.is_object()) {
            throw badRequest("The request body must be a JSON object");
          }
          for (const auto& [key, value] : body.items()) {
            if (key != "advance_hours") {
              throw badRequest("Unknown field " + key + ": send {\"advance_hours\": N}");
            }
          }
          const Json hours = body.value("advance_hours", Json());
          if (!hours.is_number() || !std::isfinite(hours.get<double>()) ||
              hours.get<double>() <= 0 || hours.get<double>() > kMaxAdvanceHours) {
            throw badRequest("advance_hours must be a number of hours above 0 and at most " +
                             std::to_string(static_cast<long>(kMaxAdvanceHours)) + " (got " +
                             hours.dump() + ")");
          }
          clock.advance(std::chrono::milliseconds(std::llround(hours.get<double>() * 3'600'000.0)));
          response.set_content(clockJson(clock).dump(), kJsonContentType);
        } catch (const HttpError& error) {
          writeError(response, error);
        }
      });
}

}  // namespace kovrin::backend
