/*
 * Finds customers and staff of the caller's store by words typed into a search box, and looks up
 * accounts by id. A search splits the text into lower-case words, lets the store narrow each
 * collection by the first word, then checks the whole query against the names, e-mail and phone of
 * each record. Both the searches and the id lookup go through kKinds, which ties a collection to
 * the permission needed to see it, and both answer with the same account shape.
 */
#include <algorithm>
#include <cctype>
#include <sstream>

#include "auth/auth_context.h"

// People of the caller's own store found by name, e-mail or phone: its customers (for
// those who may see them) and its staff (for those who manage staff).
namespace kovrin::backend::auth {
namespace {

std::string lower(std::string text) {
  // The cast to unsigned char matters because tolower is undefined for negative values, which the
  // bytes of non-ASCII letters can be. The text is changed byte by byte.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Splits at whitespace, so blank text gives an empty list and repeated blanks add no empty words.
std::vector<std::string> words(const std::string& text) {
  std::istringstream stream(lower(text));
  std::vector<std::string> out;
  for (std::string word; stream >> word;) {
    out.push_back(word);
  }
  return out;
}

// A missing field and one that isn't text both read as empty, so callers needn't check the type.
std::string text(const Json& record, const char* field) {
  auto found = record.find(field);
  return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Prefers first and last name, then `name`, then the e-mail. A record with just the last name
// "Doe" gives "Doe" without a leading blank.
std::string displayName(const Json& record) {
  std::string name = text(record, "first_name");
  const std::string last = text(record, "last_name");
  if (!last.empty()) {
    name += (name.empty() ? "" : " ") + last;
  }
  if (name.empty()) {
    name = text(record, "name");
  }
  return name.empty() ? text(record, "email") : name;
}

// Every word of the query appears somewhere in the person's names, e-mail or phone.
bool matches(const Json& record, const std::vector<std::string>& query) {
  // The blanks between the fields keep a word from matching across two of them, since a query word
  // holds no blank itself. Words may match in any order and inside longer ones: "do ja" finds
  // "Jane Doe".
  const std::string haystack = lower(displayName(record) + " " + text(record, "name") + " " +
                                     text(record, "email") + " " + text(record, "phone"));
  return std::all_of(query.begin(), query.end(), [&](const std::string& word) {
    return haystack.find(word) != std::string::npos;
  });
}

struct Kind {
  const char* collection;
  const char* accountType;
  const char* permission;
};
// The order counts: customers fill a search's limit before staff, and an id is looked up among
// customers first.
constexpr Kind kKinds[] = {{"customers", "buyer", "view_customers"},
                           {"staff", "staff", "manage_staff"}};

Json account(const Json& record, const Kind& kind) {
  const std::string email = text(record, "email");
  const std::string phone = text(record, "phone");
  return {{"id", record["_id"]},
          {"_id", record["_id"]},
          {"account_type", kind.accountType},
          {"type", kind.accountType},
          {"display_name", displayName(record)},
          {"first_name", text(record, "first_name")},
          {"last_name", text(record, "last_name")},
          {"secondary", email.empty() ? phone : email},
          {"email", email},
          {"phone", phone}};
}

std::vector<Json> search(AuthContext& auth, const RequestContext& context, const std::string& q,
                         const std::string& type, int limit) {
  const auto query = words(q);
  std::vector<Json> found;
  // Without this, an empty query would match each record, because all_of is true for an empty
  // list.
  if (query.empty()) {
    return found;
  }
  auth.services.db.read([&](Session& session) {
    for (const Kind& kind : kKinds) {
      // A kind the caller may not see is skipped without an error, so a caller with neither
      // permission gets an empty list, not a 403. A type that names no kind gives an empty list
      // too.
      if (!context.identity().can(kind.permission) || (!type.empty() && type != kind.accountType)) {
        continue;
      }
      // The store narrows by the first word; the rest are checked here.
      ListQuery list;
      list.search = query.front();
      list.searchFields = {"first_name", "last_name", "name", "email", "phone"};
      list.sortField = "updated_at";
      // Asks for up to 1000 records instead of `limit`, because the other words can still reject
      // many of them.
      list.limit = 1000;
      for (const auto& record :
           auth.services.documents.list(session, context.sellerId(), kind.collection, list).items) {
        // The limit is shared by both kinds: with a limit of 10 and 10 matching customers, no
        // staff are added.
        if (static_cast<int>(found.size()) < limit && matches(record, query)) {
          found.push_back(account(record, kind));
        }
      }
    }
  });
  return found;
}

Json results(const std::vector<Json>& found) {
  // The same list goes out under both keys, so a reader of either one finds it.
  return Json{{"results", found}, {"accounts", found}};
}

}  // namespace

void registerSearchRoutes(Api& api, const AuthContextPtr& auth) {
  api.get("/search/users", Access::signedIn(), [auth](RequestContext& context) -> Answer {
    return results(search(*auth, context, context.query("q").value_or(""), "",
                          context.queryInt("limit", 10, 1, 50)));
  });

  api.get("/search/accounts", Access::signedIn(), [auth](RequestContext& context) -> Answer {
    std::string type = context.query("type").value_or("");
    // The search takes an empty type to mean both kinds.
    if (type == "all") {
      type.clear();
    }
    return results(search(*auth, context, context.query("q").value_or(""), type,
                          context.queryInt("limit", 10, 1, 50)));
  });

  api.get("/search/accounts/resolve", Access::signedIn(),
          [auth](RequestContext& context) -> Answer {
            std::vector<std::string> ids;
            std::istringstream list(context.query("ids").value_or(""));
            // Reads at most 200 ids. Empty pieces are dropped and don't count: "a,,b" gives "a"
            // and "b".
            for (std::string id; std::getline(list, id, ',') && ids.size() < 200;) {
              if (!id.empty()) {
                ids.push_back(id);
              }
            }
            std::vector<Json> found;
            auth->services.db.read([&](Session& session) {
              // The answer follows the order of the given ids. An id found in no visible
              // collection is left out, and one given twice appears twice.
              for (const auto& id : ids) {
                for (const Kind& kind : kKinds) {
                  if (!context.identity().can(kind.permission)) {
                    continue;
                  }
                  if (auto record = auth->services.documents.find(session, context.sellerId(),
                                                                  kind.collection, id)) {
                    found.push_back(account(*record, kind));
                    // One id gives at most one account, even if both collections held it.
                    break;
                  }
                }
              }
            });
            return results(found);
          });
}

}  // namespace kovrin::backend::auth
