/*
 * Serves a seller's print templates over HTTP: listing, reading, creating, changing and deleting
 * documents in one collection, under the seller of the request. Reading needs a signed-in user,
 * writing the manage_settings right. Bodies for creating and changing first pass through
 * templateFields, which builds a fresh object from the known fields, so other keys never reach the
 * store. The write and clearOtherDefaults then run in that order inside one write call, because
 * the clean-up works from the stored document and not from the body.
 */
#include <set>

#include "auth/passwords.h"
#include "commerce/commerce_routes.h"
#include "commerce/text_format.h"

namespace kovrin::backend {
namespace {

constexpr const char* kTemplates = "print_templates";
const std::set<std::string> kTypes = {"invoice", "quotation",     "packing_slip",     "pick_list",
                                      "receipt", "delivery_note", "delivery_manifest"};

// The fields a template may carry, checked; `creating` requires type and name.
Json templateFields(const Json& body, bool creating) {
  // Built up from nothing and not copied from the body, so unknown keys are dropped. On creation a
  // missing type or name fails its check, and missing settings or is_default get a value. On a
  // change an absent field stays out of the result, so {"name": " Till "} yields only {"name":
  // "Till"}.
  Json fields = Json::object();
  if (creating || body.contains("type")) {
    // A missing type becomes null here, fails the string test and is shown as null in the message.
    const Json type = body.value("type", Json());
    if (!type.is_string() || kTypes.count(type.get<std::string>()) == 0) {
      throw badRequest(
          "type must be one of invoice, quotation, packing_slip, pick_list, "
          "receipt, delivery_note, delivery_manifest (got " +
          type.dump() + ")");
    }
    fields["type"] = type;
  }
  if (creating || body.contains("name")) {
    const Json name = body.value("name", Json());
    const std::string text = name.is_string() ? trimmed(name.get<std::string>()) : "";
    if (text.empty()) {
      throw badRequest("Give your template a name.");
    }
    if (auth::characterCount(text) > 80) {  // characters, not bytes: "—" or "ñ" count once
      throw badRequest("name is too long (at most 80 characters)");
    }
    fields["name"] = text;
  }
  if (body.contains("settings")) {
    if (!body["settings"].is_object()) {
      throw badRequest("settings must be an object");
    }
    fields["settings"] = body["settings"];
  } else if (creating) {
    fields["settings"] = Json::object();
  }
  if (body.contains("is_default")) {
    if (!body["is_default"].is_boolean()) {
      throw badRequest("is_default must be true or false");
    }
    fields["is_default"] = body["is_default"];
  } else if (creating) {
    fields["is_default"] = false;
  }
  return fields;
}

// One default per document type: marking a template default unmarks the others.
void clearOtherDefaults(Services& services, Session& session, const std::string& sellerId,
                        const Json& chosen) {
  // Nothing to do unless the stored template is the default, so unmarking a template can leave its
  // type without any default.
  if (chosen.value("is_default", Json(false)) != Json(true)) {
    return;
  }
  ListQuery query;
  // The type comes from the stored document, as a change may send is_default alone. When a default
  // invoice template is changed to receipt, it is the other receipt default that loses its mark.
  query.equals["type"] = chosen.value("type", "");
  query.equals["is_default"] = "true";
  query.limit = 1000;
  for (const auto& other : services.documents.list(session, sellerId, kTemplates, query).items) {
    // The chosen template was written before this query and matches it too, so it must be skipped
    // or it would lose its own mark.
    if (other.value("_id", "") != chosen.value("_id", "")) {
      services.documents.patch(session, sellerId, kTemplates, other.value("_id", ""),
                               {{"is_default", false}});
    }
  }
}

}  // namespace

// The handlers keep a reference to services after this function returns, so services must outlive
// api.
void registerPrintTemplateRoutes(Api& api, Services& services) {
  const Access edit = Access::needs("manage_settings");

  api.get("/sellers/me/print-templates", Access::signedIn(),
          [&services](RequestContext& context) -> Answer {
            ListQuery query;
            query.limit = 1000;
            query.sortField = "updated_at";
            if (auto type = context.query("type"); type && !type->empty()) {
              query.equals["type"] = *type;
            }
            auto page = services.db.read([&](Session& session) {
              return services.documents.list(session, context.sellerId(), kTemplates, query);
            });
            return Json{{"templates", page.items}, {"total", page.total}};
          });

  api.get("/sellers/me/print-templates/{id}", Access::signedIn(),
          [&services](RequestContext& context) -> Answer {
            auto found = services.db.read([&](Session& session) {
              return services.documents.find(session, context.sellerId(), kTemplates,
                                             context.param("id"));
            });
            if (!found) {
              throw notFound("Template not found");
            }
            return *found;
          });

  api.post("/sellers/me/print-templates", edit, [&services](RequestContext& context) -> Answer {
    // Checked before the write begins, so a bad body is answered without touching the store.
    const Json fields = templateFields(context.body(), true);
    Json created = services.db.write([&](Session& session) {
      Json stored = *services.documents.insert(session, context.sellerId(), kTemplates, fields);
      clearOtherDefaults(services, session, context.sellerId(), stored);
      return stored;
    });
    context.status(201);
    return created;
  });

  api.put("/sellers/me/print-templates/{id}", edit, [&services](RequestContext& context) -> Answer {
    const Json fields = templateFields(context.body(), false);
    auto updated = services.db.write([&](Session& session) -> std::optional<Json> {
      auto stored = services.documents.patch(session, context.sellerId(), kTemplates,
                                             context.param("id"), fields);
      if (stored) {
        clearOtherDefaults(services, session, context.sellerId(), *stored);
      }
      return stored;
    });
    if (!updated) {
      throw notFound("Template not found");
    }
    return *updated;
  });

  // Removing a default template does not make another one the default.
  api.del("/sellers/me/print-templates/{id}", edit, [&services](RequestContext& context) -> Answer {
    const bool removed = services.db.write([&](Session& session) {
      return services.documents.remove(session, context.sellerId(), kTemplates,
                                       context.param("id"));
    });
    if (!removed) {
      throw notFound("Template not found");
    }
    return Json{{"success", true}, {"_id", context.param("id")}};
  });
}

}  // namespace kovrin::backend
