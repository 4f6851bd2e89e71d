/*
 * Takes in uploaded files and serves them again by id. The bytes lie in a folder beside the
 * database under the id alone, while the table storage_files keeps the owner, container, name and
 * type. An upload puts the complete file in place before it inserts the row, and a download finds
 * the row before it opens the file. Names and types are cleaned once, at upload, because the
 * download sends them back as headers.
 */
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalogue/catalogue_routes.h"
#include "catalogue/json_fields.h"

namespace kovrin::backend::catalogue {
namespace {

namespace fs = std::filesystem;

// Files of these containers are private to the store's owner (identity papers); the
// others are pictures and documents that storefronts and printouts show without a token.
bool isPrivateContainer(const std::string& container) {
  // Both routes ask here, so a container added to this test is closed for upload and download
  // alike.
  return container == "kyc-documents";
}

bool isContainerName(const std::string& name) {
  // "theme-assets" passes, "Theme_Assets" fails at its first letter. The characters are taken as
  // unsigned because the cctype functions are undefined for negative values.
  return !name.empty() && name.size() <= 40 &&
         std::all_of(name.begin(), name.end(), [](unsigned char c) {
           return std::islower(c) || std::isdigit(c) || c == '-';
         });
}

// Tests the shape only, not where the dashes stand. An id that passes has no slash or dot, so
// joined to the storage folder it remains a single plain name.
bool isFileId(const std::string& id) {
  return id.size() == 36 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
           return std::isxdigit(c) || c == '-';
         });
}

// Gives 32 hex digits and 4 dashes, the 36 characters isFileId expects.
std::string uuidV4() {
  unsigned char bytes[16];
  // RAND_bytes returns 1 on success; on anything else the array may be unfilled and must not
  // become an id.
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    throw std::runtime_error("no randomness available");
  }
  // Marks version 4 in the upper half of byte 6, so 0xab becomes 0x4b. The next line sets the top
  // two bits of byte 8 to the variant 10, so 0xff becomes 0xbf.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
  char text[37];
  std::snprintf(text, sizeof text,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

// A media type safe to send back in a header; anything else is plain bytes.
std::string safeContentType(const std::string& type) {
  // The listed characters include no quotes or line breaks, so a type holding either falls back to
  // plain bytes.
  const bool plain =
      !type.empty() && type.size() <= 100 && type.find('/') != std::string::npos &&
      std::all_of(type.begin(), type.end(), [](unsigned char c) {
        return std::isalnum(c) || std::string("/.+-_;= ").find(c) != std::string::npos;
      });
  return plain ? lowerCase(type) : "application/octet-stream";
}

// The file's own name for display and downloads: no folders, no quotes, no control
// characters.
std::string safeFileName(const std::string& name) {
  std::string base = fs::path(name).filename().string();
  std::string clean;
  for (unsigned char c : base) {
    // Bytes from 0x80 up are kept, so names in UTF-8 keep their letters.
    if (c >= 0x20 && c != '"' && c != '\\' && c != '/' && c != 0x7f) {
      clean += static_cast<char>(c);
    }
  }
  clean = trim(clean);
  if (clean.size() > 120) {
    // Cuts from the front to keep the extension: a name of 130 bytes loses its first 10.
    clean = clean.substr(clean.size() - 120);
  }
  // Nothing is left when the client sends no name or one that ends in a slash.
  return clean.empty() ? "file" : clean;
}

// Follows the database path: "shop.db" gives "shop.db.files". Moving the database means moving
// this folder with it, or stored rows no longer find their files.
fs::path storageFolder(const Services& services) {
  return fs::path(services.config.databasePath + ".files");
}

// The result is also saved in media documents, so a later change of publicUrl does not reach the
// addresses already stored there.
std::string fileUrl(const Services& services, const std::string& id) {
  return services.config.publicUrl + "/api/v1/storage/files/" + id;
}

}  // namespace

void registerStorageRoutes(Api& api, Services& services) {
  api.post("/storage/upload", Access::signedIn(), [&services](RequestContext& context) {
    const std::string container = context.query("container").value_or("seller-assets");
    if (!isContainerName(container)) {
      throw badRequest("container must be a name of lower-case letters, digits and dashes (got \"" +
                       container + "\")");
    }
    if (isPrivateContainer(container) && !context.identity().isOwner()) {
      throw forbidden("Only the store owner can upload identity documents");
    }
    const auto& request = context.request;
    if (!request.is_multipart_form_data()) {
      throw badRequest("file is required (send a multipart form with a file field)");
    }
    httplib::MultipartFormData part;
    if (request.has_file("file")) {
      part = request.get_file_value("file");
    } else if (!request.files.empty()) {
      // Another field name will do as well. The parts are ordered by field name, so of "b" and "a"
      // the part of "a" is taken.
      part = request.files.begin()->second;
    } else {
      throw badRequest("file is required");
    }
    if (part.content.empty()) {
      throw badRequest("file is empty");
    }

    // The file is stored under this id and never under the client's name, so two uploads of
    // "logo.png" do not collide.
    const std::string id = uuidV4();
    const std::string filename = safeFileName(part.filename);
    const std::string contentType = safeContentType(part.content_type);
    const fs::path folder = storageFolder(services);
    fs::create_directories(folder);
    {
      // Written under a temporary name first, so a half-written file never stands under its id.
      // The dot in ".part" also keeps isFileId from accepting that name for a download.
      const fs::path partial = folder / (id + ".part");
      std::ofstream out(partial, std::ios::binary);
      out.write(part.content.data(), static_cast<std::streamsize>(part.content.size()));
      // Closing flushes the last bytes, so a full disk may show only now; the stream is therefore
      // tested after close and before the rename.
      out.close();
      if (!out) {
        throw HttpError(507, "The file could not be stored", "storage_failed");
      }
      fs::rename(partial, folder / id);
    }

    const std::string url = fileUrl(services, id);
    Json answer = {{"url", url},
                   {"blob_url", url},
                   {"uuid", id},
                   {"filename", filename},
                   {"content_type", contentType},
                   {"size", part.content.size()},
                   {"container", container}};
    services.db.write([&](Session& session) {
      // One stamp serves both the row and the media document, so their times agree.
      const std::string now = services.documents.nextStamp();
      auto statement = session.prepare(
          "INSERT INTO storage_files (id, seller_id, container, filename, content_type, size, "
          "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
      statement.bind(1, id)
          .bind(2, context.sellerId())
          .bind(3, container)
          .bind(4, filename)
          .bind(5, contentType)
          .bind(6, static_cast<std::int64_t>(part.content.size()))
          .bind(7, now);
      statement.run();
      // Theme files appear in the store's media library.
      if (container == "theme-assets") {
        // The media document takes the file's id as its own, which ties the library entry to the
        // stored file.
        Json media = {{"_id", id},
                      {"seller_id", context.sellerId()},
                      {"url", url},
                      {"blob_url", url},
                      {"container", container},
                      {"filename", filename},
                      {"content_type", contentType},
                      {"size", part.content.size()},
                      {"alt", ""},
                      {"uploaded_at", now}};
        // `answer` is captured by reference, so the stored document reaches the client as `asset`.
        answer["asset"] = services.documents.upsert(session, context.sellerId(), "media", media);
      }
    });
    context.status(201);
    return Answer(answer);
  });

  // Open to requests without a token, so the route itself has to guard private containers.
  api.get("/storage/files/{id}", Access::publicRoute(), [&services](RequestContext& context) {
    struct Stored {
      std::string seller;
      std::string container;
      std::string filename;
      std::string contentType;
    };
    if (!isFileId(context.param("id"))) {
      throw notFound("File not found");
    }
    auto stored = services.db.read([&](Session& session) -> std::optional<Stored> {
      auto statement = session.prepare(
          "SELECT seller_id, container, filename, content_type FROM storage_files WHERE id = ?");
      statement.bind(1, context.param("id"));
      std::optional<Stored> found;
      if (statement.step()) {
        found = Stored{statement.text(0), statement.text(1), statement.text(2), statement.text(3)};
      }
      statement.reset();
      return found;
    });
    // A private file goes only to the signed-in owner of the store that uploaded it. signedIn
    // comes first so that the identity is asked only when there is one. Clearing the result gives
    // a refusal the same 404 as an unknown id, which does not reveal that the file exists.
    if (stored && isPrivateContainer(stored->container) &&
        !(context.signedIn() && context.identity().isOwner() &&
          context.sellerId() == stored->seller)) {
      stored.reset();
    }
    if (!stored) {
      throw notFound("File not found");
    }
    // The id was checked against the table, so it is one this server made.
    std::ifstream in(storageFolder(services) / context.param("id"), std::ios::binary);
    if (!in) {
      throw notFound("File not found");
    }
    std::ostringstream bytes;
    // The whole file is held in memory before it is sent.
    bytes << in.rdbuf();
    auto& response = context.response;
    response.status = 200;
    response.set_content(bytes.str(), stored->contentType.c_str());
    // Uploaded files must never run as pages of this server.
    response.set_header("X-Content-Type-Options", "nosniff");
    // Blocks all loading except images and inline styles, and sandbox without allowances keeps
    // scripts from running, for instance in an SVG opened directly.
    response.set_header("Content-Security-Policy",
                        "default-src 'none'; img-src 'self' data:; style-src 'unsafe-inline'; "
                        "sandbox");
    // Pictures and PDFs open in the browser, while other types such as text/html are downloaded.
    // The types were lower-cased at upload, so "IMAGE/PNG" meets the prefix too.
    const bool inline_ =
        stored->contentType.rfind("image/", 0) == 0 || stored->contentType == "application/pdf";
    // The name can stand between quotes unescaped because safeFileName dropped quotes, backslashes
    // and control characters.
    response.set_header("Content-Disposition", std::string(inline_ ? "inline" : "attachment") +
                                                   "; filename=\"" + stored->filename + "\"");
    return Answer(RawResponse{});
  });
}

}  // namespace kovrin::backend::catalogue
