#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace kovrin::backend {

// A request that cannot be served, with the answer to give: status and the body
// { "error": ..., "message"?, "error_code"? }. `error` is the text a screen shows.
class HttpError : public std::runtime_error {
 public:
  HttpError(int httpStatus, std::string text, std::optional<std::string> errorCode = std::nullopt,
            std::optional<std::string> detail = std::nullopt)
      : std::runtime_error(text),
        status(httpStatus),
        error(std::move(text)),
        code(std::move(errorCode)),
        message(std::move(detail)) {}

  int status;
  std::string error;
  std::optional<std::string> code;
  std::optional<std::string> message;
};

inline HttpError badRequest(std::string error) {
  return HttpError(400, std::move(error), "bad_request");
}
inline HttpError notFound(std::string error) {
  return HttpError(404, std::move(error), "not_found");
}
inline HttpError forbidden(std::string error) {
  return HttpError(403, std::move(error), "forbidden");
}
inline HttpError conflict(std::string error) {
  return HttpError(409, std::move(error), "conflict");
}
inline HttpError unauthorized(std::string error = "Authentication required") {
  return HttpError(401, std::move(error), "unauthorized");
}

}  // namespace kovrin::backend
