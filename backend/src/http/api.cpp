/*
 * Turns route patterns into regular expressions on the HTTP server and wraps each handler in one
 * lambda that decodes the path parameters, settles who is calling, runs the handler and writes its
 * answer. Handlers read their input through the RequestContext accessors, which refuse bad input
 * by throwing HttpError; the wrapper catches it and writes the error body, so handlers need no
 * error code of their own. The authenticator is looked up per request, not when a route is added,
 * so it may be set after the routes.
 */
#include "http/api.h"

#include <algorithm>
#include <regex>

#include "http/json_limits.h"

namespace kovrin::backend {

// On a public route the identity is filled only when the request carried a token that was
// accepted. A handler there asks signedIn() first, or lets this throw the 401.
const Identity& RequestContext::identity() const {
  if (!identity_) {
    throw unauthorized();
  }
  return *identity_;
}

const std::string& RequestContext::param(const std::string& name) const {
  // Static, so that the reference returned for an unknown name stays valid after the call.
  static const std::string kEmpty;
  auto found = params_.find(name);
  return found != params_.end() ? found->second : kEmpty;
}

std::optional<std::string> RequestContext::query(const std::string& name) const {
  if (!request.has_param(name.c_str())) {
    return std::nullopt;
  }
  std::string value = request.get_param_value(name.c_str());
  // Refused here, before a handler can echo the value into an answer or an error text
  // that then cannot be written out as JSON.
  if (!isValidUtf8(value)) {
    throw badRequest("Query parameter " + name + " is not valid UTF-8");
  }
  return value;
}

// A missing or empty parameter gives the fallback as it is, without clamping. A number outside the
// range is moved to the nearer bound instead of being refused: with min 1 and max 100, "500" gives
// 100.
int RequestContext::queryInt(const std::string& name, int fallback, int min, int max) const {
  auto value = query(name);
  if (!value || value->empty()) {
    return fallback;
  }
  // stol reports text without a number, and numbers too large for a long, with subclasses of
  // logic_error. HttpError is a runtime_error, so the badRequest thrown inside the try passes the
  // catch unchanged.
  try {
    std::size_t used = 0;
    const long parsed = std::stol(*value, &used);
    // stol stops at the first character it cannot use: "12x" parses as 12 with used = 2 of 3
    // characters, and is refused here.
    if (used != value->size()) {
      throw badRequest("Query parameter " + name + " must be a whole number (got \"" + *value +
                       "\")");
    }
    return static_cast<int>(std::clamp<long>(parsed, min, max));
  } catch (const std::logic_error&) {
    throw badRequest("Query parameter " + name + " must be a whole number (got \"" + *value +
                     "\")");
  }
}

// Parsed on the first call and kept, so later calls return the same object. A refused body is not
// kept, so asking again throws again. An empty body counts as an object without fields.
const Json& RequestContext::body() const {
  if (!body_) {
    if (request.body.empty()) {
      body_ = Json::object();
    } else {
      JsonRefusal refusal;
      auto parsed = readJson(request.body, kMaxRequestDepth, &refusal);
      if (!parsed) {
        throw badRequest("The request body " + refusal.message);
      }
      if (!parsed->is_object()) {
        throw badRequest("The request body must be a JSON object");
      }
      body_ = std::move(parsed);
    }
  }
  return *body_;
}

std::string RequestContext::requireString(const std::string& field) const {
  const Json& fields = body();
  auto found = fields.find(field);
  if (found == fields.end() || !found->is_string()) {
    throw badRequest(field + " is required");
  }
  std::string value = found->get<std::string>();
  // For "  ab " first is 2 and last is 3, so two characters are kept. Text of blanks alone has no
  // first character, becomes empty and gets the same answer as a missing field.
  const auto first = value.find_first_not_of(" \t\r\n");
  const auto last = value.find_last_not_of(" \t\r\n");
  value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
  if (value.empty()) {
    throw badRequest(field + " is required");
  }
  return value;
}

void writeError(httplib::Response& response, const HttpError& error) {
  Json body = {{"error", error.error}};
  if (error.message) {
    body["message"] = *error.message;
  }
  if (error.code) {
    body["error_code"] = *error.code;
  }
  response.status = error.status;
  response.set_content(writeJson(body), kJsonContentType);
}

std::optional<Identity> Api::authenticateToken(const std::string& token) const {
  if (!authenticator_ || token.empty()) {
    return std::nullopt;
  }
  return authenticator_(token);
}

std::optional<Identity> Api::authenticate(const httplib::Request& request) const {
  const std::string header = request.get_header_value("Authorization");
  constexpr std::string_view kBearer = "Bearer ";
  if (header.size() <= kBearer.size() ||
      !std::equal(kBearer.begin(), kBearer.end(), header.begin(),
                  [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
    return std::nullopt;
  }
  std::string token = header.substr(kBearer.size());
  // Allows several spaces after the scheme. When only spaces follow, nothing is found, the erase
  // clears the whole token, and authenticateToken answers nothing for it.
  token.erase(0, token.find_first_not_of(' '));
  return authenticateToken(token);
}

void Api::get(const std::string& p, Access a, Handler h) {
  add(Verb::Get, p, std::move(a), std::move(h));
}
void Api::post(const std::string& p, Access a, Handler h) {
  add(Verb::Post, p, std::move(a), std::move(h));
}
void Api::put(const std::string& p, Access a, Handler h) {
  add(Verb::Put, p, std::move(a), std::move(h));
}
void Api::patch(const std::string& p, Access a, Handler h) {
  add(Verb::Patch, p, std::move(a), std::move(h));
}
void Api::del(const std::string& p, Access a, Handler h) {
  add(Verb::Delete, p, std::move(a), std::move(h));
}

void Api::add(Verb verb, const std::string& pattern, Access access, Handler handler) {
  // "/orders/{id}" becomes the expression "/api/v1/orders/([^/]+)" with names [id].
  std::vector<std::string> names;
  std::string expression = prefix_;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      const std::size_t end = pattern.find('}', i);
      names.push_back(pattern.substr(i + 1, end - i - 1));
      expression += "([^/]+)";
      i = end;
    } else if (std::string(".+*?()[]^$|\\").find(pattern[i]) != std::string::npos) {
      // Escaped so that the character stands for itself: the dot in "/export.csv" then matches
      // only a dot.
      expression += '\\';
      expression += pattern[i];
    } else {
      expression += pattern[i];
    }
  }

  // The names, access rule and handler are copied into the lambda, but the Api is held by pointer,
  // so it must live as long as the server answers requests.
  auto route = [this, names, access, handler = std::move(handler)](const httplib::Request& request,
                                                                   httplib::Response& response) {
    try {
      std::map<std::string, std::string> params;
      // matches[0] is the whole path, so the parameter names[i] is found at i + 1. The false
      // passed to the decoder keeps a "+" as a plus instead of a space.
      for (std::size_t i = 0; i < names.size() && i + 1 < request.matches.size(); ++i) {
        params[names[i]] = httplib::detail::decode_url(request.matches[i + 1].str(), false);
        if (!isValidUtf8(params[names[i]])) {
          throw badRequest("The " + names[i] + " in the path is not valid UTF-8");
        }
      }
      std::optional<Identity> identity;
      // The caller is settled before any right is checked, so an unknown caller gets 401 and a
      // known one without the right gets 403. The handler runs only after both.
      if (access.kind != Access::Kind::Public) {
        identity = authenticate(request);
        if (!identity) {
          throw unauthorized(request.has_header("Authorization")
                                 ? "Your session has expired. Please sign in again."
                                 : "Authentication required");
        }
        if (access.kind == Access::Kind::OwnerOnly && !identity->isOwner()) {
          throw forbidden("Only the store owner can do this");
        }
        if (access.kind == Access::Kind::Permission && !identity->can(access.permission)) {
          throw HttpError(403, "You don't have permission to do this", "permission_denied",
                          "Missing permission: " + access.permission);
        }
      } else {
        // A missing or refused token is no error on a public route; the handler just sees a caller
        // who is not signed in.
        identity = authenticate(request);
      }
      RequestContext context(request, response, std::move(params), std::move(identity));
      Answer answer = handler(context);
      // The status set on the context counts only for JSON answers; after a RawResponse the
      // response stays exactly as the handler left it.
      if (auto* json = std::get_if<Json>(&answer)) {
        response.status = context.status();
        response.set_content(writeJson(*json), kJsonContentType);
      }
    } catch (const HttpError& error) {
      // This replaces the status and body a handler may already have set before it threw.
      writeError(response, error);
    } catch (const Json::exception& error) {
      // Reached when a handler reads a JSON value as the wrong type, for example a string where a
      // number is stored. Exceptions of other types go on to the HTTP server.
      writeError(response,
                 badRequest(std::string("Invalid field in the request: ") + error.what()));
    }
  };

  switch (verb) {
    case Verb::Get:
      server_.Get(expression, route);
      break;
    case Verb::Post:
      server_.Post(expression, route);
      break;
    case Verb::Put:
      server_.Put(expression, route);
      break;
    case Verb::Patch:
      server_.Patch(expression, route);
      break;
    case Verb::Delete:
      server_.Delete(expression, route);
      break;
  }
}

}  // namespace kovrin::backend
