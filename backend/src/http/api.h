#pragma once

#include <httplib.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "http/http_error.h"
#include "http/identity.h"
#include "store/documents.h"

namespace kovrin::backend {

// Who may call a route.
struct Access {
  enum class Kind { Public, SignedIn, Permission, OwnerOnly };
  Kind kind = Kind::SignedIn;
  std::string permission;

  static Access publicRoute() { return {Kind::Public, {}}; }
  static Access signedIn() { return {Kind::SignedIn, {}}; }
  static Access needs(std::string permission) { return {Kind::Permission, std::move(permission)}; }
  static Access ownerOnly() { return {Kind::OwnerOnly, {}}; }
};

// One request as a handler sees it.
class RequestContext {
 public:
  RequestContext(const httplib::Request& incoming, httplib::Response& outgoing,
                 std::map<std::string, std::string> params, std::optional<Identity> caller)
      : request(incoming),
        response(outgoing),
        params_(std::move(params)),
        identity_(std::move(caller)) {}

  const httplib::Request& request;
  httplib::Response& response;

  // The caller; only on routes that are not public.
  const Identity& identity() const;
  const std::string& sellerId() const { return identity().sellerId; }
  bool signedIn() const { return identity_.has_value(); }

  // A path parameter by the name used in the route ("/orders/{id}" -> "id").
  const std::string& param(const std::string& name) const;
  // A query parameter, or nothing.
  std::optional<std::string> query(const std::string& name) const;
  int queryInt(const std::string& name, int fallback, int min, int max) const;

  // The JSON body: an object. Malformed JSON or another type answers 400.
  const Json& body() const;
  // A required string field of the body, trimmed; 400 "<field> is required" when absent.
  std::string requireString(const std::string& field) const;

  void status(int code) { status_ = code; }
  int status() const { return status_; }

 private:
  std::map<std::string, std::string> params_;
  std::optional<Identity> identity_;
  mutable std::optional<Json> body_;
  int status_ = 200;
};

// Answers that are not JSON (CSV, PDF, HTML, event streams) set the response themselves
// and return this.
struct RawResponse {};

// A handler returns the JSON answer, or RawResponse when it wrote the response itself.
using Answer = std::variant<Json, RawResponse>;
using Handler = std::function<Answer(RequestContext&)>;
// Turns a bearer token into the caller, or nothing when the token is not valid.
using Authenticator = std::function<std::optional<Identity>(const std::string& token)>;

// The routes under /api/v1 with their access rules, JSON bodies and error answers.
class Api {
 public:
  Api(httplib::Server& server, std::string prefix = "/api/v1")
      : server_(server), prefix_(std::move(prefix)) {}

  void setAuthenticator(Authenticator authenticator) { authenticator_ = std::move(authenticator); }

  // Patterns name their parameters in braces: "/orders/{id}/cancel".
  void get(const std::string& pattern, Access access, Handler handler);
  void post(const std::string& pattern, Access access, Handler handler);
  void put(const std::string& pattern, Access access, Handler handler);
  void patch(const std::string& pattern, Access access, Handler handler);
  void del(const std::string& pattern, Access access, Handler handler);

  // The caller of a request that carries "Authorization: Bearer ...", else nothing.
  std::optional<Identity> authenticate(const httplib::Request& request) const;
  std::optional<Identity> authenticateToken(const std::string& token) const;

  const std::string& prefix() const { return prefix_; }
  // The server itself, for the few routes that live outside the prefix (development pages).
  httplib::Server& server() const { return server_; }

 private:
  enum class Verb { Get, Post, Put, Patch, Delete };
  void add(Verb verb, const std::string& pattern, Access access, Handler handler);

  httplib::Server& server_;
  std::string prefix_;
  Authenticator authenticator_;
};

// Content type of every JSON answer. The charset parameter also keeps the HTTP library
// from compressing the body: its brotli runs at the slowest quality (seconds for one
// sync page), and on loopback compression only costs time.
inline constexpr const char* kJsonContentType = "application/json; charset=utf-8";

// Writes the error body for a status.
void writeError(httplib::Response& response, const HttpError& error);

}  // namespace kovrin::backend
