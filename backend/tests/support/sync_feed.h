/*
 * Plays the part of a syncing device for the tests. Upserts, deletes and offline sales are built
 * as Json, gathered into a batch and pushed in one request; a pull then follows the server's
 * cursors page by page and collects the rows, which can be merged into a local cache or picked out
 * by table. The server time a pull ends with is meant to be the `since` of the next one, which is
 * how successive pulls join up. Apart from these request helpers, a reader thread holds the event
 * stream open and shares what it receives with the test thread under one mutex.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "store/clock.h"
#include "support/backend_process.h"

namespace kovrin::backend::testing_support {

// ISO 8601 UTC with milliseconds, `offset` from now; the form devices stamp rows with.
inline std::string isoFromNow(std::chrono::milliseconds offset = {}) {
  return isoTime(std::chrono::system_clock::now() + offset);
}

// A 24-digit hexadecimal object id as devices mint them; `n` keeps ids of one test apart.
inline std::string deviceObjectId(unsigned long n) {
  char text[40];
  // The mask keeps the seconds to 32 bits, so the first part is exactly 8 digits and `n` fills the
  // other 16: n = 1 ends in 0000000000000001. The same `n` within the same second gives the same
  // id.
  std::snprintf(text, sizeof text, "%08lx%016lx",
                static_cast<unsigned long>(std::time(nullptr)) & 0xffffffffUL, n);
  return text;
}

inline Json upsertOf(const std::string& mutationId, const std::string& table, Json row) {
  // A row that brings its own `updated_at` keeps it, which lets a test stamp an edit ahead of the
  // stored row so that the edit wins.
  if (!row.contains("updated_at")) {
    row["updated_at"] = isoFromNow();
  }
  return {{"id", mutationId},
          {"table", table},
          {"op", "upsert"},
          {"row", row},
          {"client_time", isoFromNow()}};
}

// One `when` serves as deletion time, row stamp and client time, so the three agree. The default
// is evaluated anew at every call.
inline Json deleteOf(const std::string& mutationId, const std::string& table, const std::string& id,
                     const std::string& when = isoFromNow()) {
  return {{"id", mutationId},
          {"table", table},
          {"op", "delete"},
          {"row", {{"_id", id}, {"deleted_at", when}, {"updated_at", when}}},
          {"client_time", when}};
}

// A cash sale made at the till while offline, shaped as the console's outbox queues it.
inline Json offlineSale(const std::string& clientUuid, const std::string& sellerId,
                        double price = 150.0, int quantity = 2) {
  // Read once, so that payment, supply, creation and update times of the sale are identical.
  const std::string now = isoFromNow();
  const double total = price * quantity;
  // A `clientUuid` of a1b2c3d4 gives the order number OFF-A1B2C3; one shorter than six characters
  // is used whole.
  std::string number = clientUuid.substr(0, 6);
  for (auto& c : number) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // The hash is cut to 24 bits. As the id also starts with the current second, two calls with one
  // `clientUuid` can differ in `_id`, while `client_uuid` stays the same.
  return {{"_id", deviceObjectId(std::hash<std::string>{}(clientUuid)&0xffffff)},
          {"order_number", "OFF-" + number},
          {"client_uuid", clientUuid},
          {"items",
           {{{"_id", deviceObjectId(1)},
             {"title", "Sukuma wiki bunch"},
             {"variant_name", ""},
             {"image", ""},
             {"price", price},
             {"quantity", quantity},
             {"subtotal", total},
             {"discount", 0},
             {"tax", 0},
             {"status", "delivered"},
             {"seller_id", sellerId}}}},
          {"item_count", quantity},
          {"subtotal", total},
          {"shipping_cost", 0},
          {"tax", 0},
          {"discount", 0},
          {"discount_type", "amount"},
          {"discount_value", 0},
          {"service_fee", 0},
          {"service_fee_rate", 0},
          {"tip", 0},
          {"total", total},
          {"currency", "KES"},
          {"status", "delivered"},
          {"fulfillment_status", "fulfilled"},
          {"shipping_address",
           {{"full_name", "Walk-in customer"}, {"email", ""}, {"phone", ""}, {"country", "Kenya"}}},
          {"payment", {{"status", "paid"}, {"method", "cash"}, {"paid_at", now}}},
          {"etims_sync_status", "pending"},
          {"time_of_supply", now},
          {"notes", ""},
          {"source", "app"},
          {"platform", "pos-offline"},
          {"created_at", now},
          {"updated_at", now}};
}

using Batch = std::vector<Json>;

inline JsonAnswer push(httplib::Client& client, const std::string& token, const Batch& mutations) {
  // Starts as an array so that an empty batch is sent as [] and not as null.
  Json list = Json::array();
  for (const auto& mutation : mutations) {
    list.push_back(mutation);
  }
  return request(client, "POST", "/sync/push", {{"mutations", list}}, token);
}

// Every page of one pull, as the console reads them (no page cap here: a test that
// meets more pages than it expects fails on its own assertions).
struct Pull {
  int status = 0;                                  // of the last page asked for
  Json errorBody;                                  // its body when that was not 200
  std::vector<std::pair<std::string, Json>> rows;  // (table, row) in the order served
  // Overwritten by each good page, so it ends as the last one's time; pass it as `since` to pull
  // what changed afterwards.
  std::string serverTime;
  int pages = 0;
};

// Needed because times and cursors go into the query string: a colon becomes %3A and a plus sign
// %2B, which could otherwise be read as a space. Bytes are taken as unsigned, since a negative
// value is not valid for isalnum and would print more than two digits.
inline std::string percentEncoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the terminating zero.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

inline JsonAnswer pullPage(httplib::Client& client, const std::string& token,
                           const std::string& since, const std::string& cursor) {
  std::string path = "/sync/pull";
  // Becomes an ampersand once `since` is written, so a cursor on its own still follows a question
  // mark. With both values empty the path has no query at all.
  std::string separator = "?";
  if (!since.empty()) {
    path += separator + "since=" + percentEncoded(since);
    separator = "&";
  }
  if (!cursor.empty()) {
    path += separator + "cursor=" + percentEncoded(cursor);
  }
  return request(client, "GET", path, nullptr, token);
}

// Pages through one pull; `betweenPages` runs after each page (to write meanwhile).
template <typename BetweenPages>
Pull pullAll(httplib::Client& client, const std::string& token, const std::string& since,
             BetweenPages betweenPages) {
  Pull pull;
  std::string cursor;
  // The bound ends the loop even if the server keeps announcing more pages.
  for (int page = 0; page < 1000; ++page) {
    JsonAnswer answer = pullPage(client, token, since, cursor);
    pull.status = answer.status;
    if (answer.status != 200) {
      // Rows of the earlier pages stay in the result, so callers check `status` before they rely
      // on `rows`.
      pull.errorBody = answer.body;
      return pull;
    }
    ++pull.pages;
    for (const auto& [table, rows] : answer.body["changes"].items()) {
      for (const auto& row : rows) {
        pull.rows.emplace_back(table, row);
      }
    }
    pull.serverTime = answer.body.value("server_time", "");
    cursor = answer.body.value("next_cursor", "");
    // Either sign ends the pull: no more rows announced, or no cursor to continue with.
    if (!answer.body.value("has_more", false) || cursor.empty()) {
      return pull;
    }
    // Reached when another page is to follow, so a pull of three pages runs this twice.
    betweenPages();
  }
  return pull;
}

inline Pull pullAll(httplib::Client& client, const std::string& token,
                    const std::string& since = {}) {
  return pullAll(client, token, since, [] {});
}

// A device's cache: table -> id -> row, merged as the console merges pulled rows
// (newer or equal `updated_at` replaces, a tombstone removes).
using Cache = std::map<std::string, std::map<std::string, Json>>;

inline void mergeInto(Cache& cache, const Pull& pull) {
  for (const auto& [table, row] : pull.rows) {
    const std::string id = row.value("_id", "");
    auto& rows = cache[table];
    // A tombstone removes the row without comparing stamps, and does nothing if the id is not
    // cached.
    if (!row.value("deleted_at", "").empty()) {
      rows.erase(id);
      continue;
    }
    auto present = rows.find(id);
    // Stamps are compared as text, which matches time order because ISO 8601 times of one format
    // sort that way. An equal stamp replaces the row, so merging the same pull again is harmless.
    if (present == rows.end() ||
        row.value("updated_at", "") >= present->second.value("updated_at", "")) {
      rows[id] = row;
    }
  }
}

// Rows of one table in a pull, by id.
inline std::map<std::string, Json> rowsOf(const Pull& pull, const std::string& table) {
  std::map<std::string, Json> rows;
  for (const auto& [name, row] : pull.rows) {
    if (name == table) {
      // A repeated id keeps the last row served, so duplicates have to be looked for in
      // `pull.rows`. Tombstones are kept here, unlike in a merged cache.
      rows[row.value("_id", "")] = row;
    }
  }
  return rows;
}

// Adds a staff member through the owner's invitation, as the console does: invite,
// e-mail code, accept. Returns the staff member's session.
inline SignedIn addStaff(httplib::Client& client, const std::string& ownerToken,
                         const std::string& email, const std::vector<std::string>& permissions) {
  JsonAnswer invited =
      request(client, "POST", "/staff/invite",
              {{"email", email}, {"role", "custom"}, {"permissions", permissions}}, ownerToken);
  if (invited.status != 200 && invited.status != 201) {
    throw std::runtime_error("invite failed: " + std::to_string(invited.status) + " " +
                             invited.raw);
  }
  const std::string link = invited.body.value("invite_link", "");
  // Takes what follows the last slash; a link without one is used whole, because npos + 1 wraps to
  // 0.
  const std::string inviteToken = link.substr(link.find_last_of('/') + 1);
  request(client, "POST", "/auth/send-verification-code", {{"email", email}});
  // The code is read from the mailbox while this request is being built, so it must have been sent
  // by the request before.
  request(client, "POST", "/auth/verify-email",
          {{"email", email}, {"code", latestCode(client, email)}});
  JsonAnswer accepted = request(
      client, "POST", "/invites/" + inviteToken + "/accept",
      {{"first_name", "Otieno"}, {"last_name", "Odhiambo"}, {"password", "Till-pass-2026!"}});
  if (accepted.status != 200 && accepted.status != 201) {
    throw std::runtime_error("accepting the invitation failed: " + std::to_string(accepted.status) +
                             " " + accepted.raw);
  }
  return {accepted.body.value("token", ""), accepted.body.value("seller", Json()),
          accepted.body.value("staff", Json())};
}

// Reads /sync/stream on its own thread and keeps what arrived.
class EventStreamReader {
 public:
  EventStreamReader(const BackendProcess& server, const std::string& token)
      : client_(std::make_unique<httplib::Client>("127.0.0.1", server.port())) {
    client_->set_read_timeout(60);
    // Started in the constructor's body, when the mutex and the other members declared after
    // `thread_` already exist. The token is captured by value because the caller's string may be
    // gone while the thread still runs.
    thread_ = std::thread([this, token] {
      auto result = client_->Get(
          ("/api/v1/sync/stream?token=" + percentEncoded(token)).c_str(),
          httplib::Headers{{"Accept", "text/event-stream"}, {"Accept-Encoding", "gzip, br"}},
          [this](const httplib::Response& response) {
            // Runs when the headers are in, before any body text, so status and content type can
            // be read while the stream is still open.
            std::lock_guard lock(mutex_);
            status_ = response.status;
            contentType_ = response.get_header_value("Content-Type");
            changed_.notify_all();
            return true;
          },
          [this](const char* data, std::size_t size) {
            std::lock_guard lock(mutex_);
            // A chunk may end in the middle of an event, so the pieces are joined and searches run
            // over the whole text.
            text_.append(data, size);
            changed_.notify_all();
            return true;
          });
      std::lock_guard lock(mutex_);
      // Set however the request ends, a failed connection included, so that waiting tests wake up
      // instead of sitting out their limit.
      ended_ = true;
      changed_.notify_all();
    });
  }
  ~EventStreamReader() {
    // Stopping the client breaks off the blocking request; without it the join could wait for as
    // long as the server keeps the stream open. The join must come before the members the thread
    // uses are destroyed.
    client_->stop();
    thread_.join();
  }
  // The thread holds `this`, so the reader has to stay where it was built.
  EventStreamReader(const EventStreamReader&) = delete;
  EventStreamReader& operator=(const EventStreamReader&) = delete;

  // True once the text has arrived (or the stream has ended without it: false).
  bool waitFor(const std::string& expected, std::chrono::seconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    // The wait also wakes when the stream ends, hence the second search to tell the two apart.
    // Text that arrived before the call counts too.
    return changed_.wait_for(lock, limit, [&] {
      return text_.find(expected) != std::string::npos || ended_;
    }) && text_.find(expected) != std::string::npos;
  }

  // True once the server has ended the stream.
  bool waitForEnd(std::chrono::seconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return ended_; });
  }

  // The "change" events' data in arrival order.
  std::vector<Json> changeEvents() {
    std::lock_guard lock(mutex_);
    std::vector<Json> events;
    const std::string marker = "event: change\ndata: ";
    // Matches an event line directly followed by its data line, and takes the data up to the next
    // newline.
    for (auto at = text_.find(marker); at != std::string::npos; at = text_.find(marker, at + 1)) {
      const auto start = at + marker.size();
      events.push_back(Json::parse(text_.substr(start, text_.find('\n', start) - start)));
    }
    return events;
  }

  int status() {
    // Gives 0 until the response headers have arrived.
    std::lock_guard lock(mutex_);
    return status_;
  }
  std::string contentType() {
    std::lock_guard lock(mutex_);
    return contentType_;
  }

 private:
  std::unique_ptr<httplib::Client> client_;
  std::thread thread_;
  // Guards the text, content type, status and end flag, which the reader thread writes and the
  // test thread reads.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string text_;
  std::string contentType_;
  int status_ = 0;
  bool ended_ = false;
};

}  // namespace kovrin::backend::testing_support
