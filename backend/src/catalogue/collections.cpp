/*
 * Serves the collection endpoints and keeps track of which products belong to which collection.
 * Membership is not stored on the collection: a manual collection's members are the products
 * naming it in `collection_ids`, and an automated one's are worked out from its rules on each
 * read. A write goes through collectionFrom, which merges and checks the body, then
 * saveCollection, which stores the result and updates the products in the same session. Answers
 * get their members from membersOf. Routes working on existing collections first call
 * carryOverStoredMembers, so that older stored lists reach the products before anything reads or
 * rewrites the collection.
 */
#include "catalogue/collections.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "catalogue/catalogue_routes.h"
#include "catalogue/collection_rules.h"
#include "catalogue/json_fields.h"
#include "http/http_error.h"

namespace kovrin::backend::catalogue {
namespace {

// The SQL below spells both names out as literals, so a change here has to be made there as well.
constexpr const char* kCollections = "collections";
constexpr const char* kProducts = "products";

const std::vector<std::string> kChannels = {"online_store", "pos_inbox", "kovrin_marketplace",
                                            "wholesale"};
// Kept by the server: a body may carry them (a form sending back what it loaded) but
// never sets them.
const std::set<std::string> kServerFields = {"_id",        "product_count", "created_at",
                                             "updated_at", "deleted_at",    "seller_id"};
// What the collection form edits. A save from it sends all of them, leaving out the
// empty ones, so a field it leaves out was cleared; `image` is the exception: it is sent
// only when changed (null when removed).
const std::vector<std::string> kFormFields = {"title", "description",  "slug",           "type",
                                              "rules", "is_published", "sales_channels", "seo"};

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& word : words) {
    text += (text.empty() ? "" : ", ") + word;
  }
  return text;
}

// Stored collections of the product editor's quick dialog may say "smart".
bool isAutomated(const Json& collection) {
  // Any other type counts as manual, so every branch on the type in this code has just two
  // outcomes.
  const std::string type = lowerCase(textOf(collection, "type"));
  return type == "automated" || type == "smart";
}

// An id as text: ids arrive as texts or as { "$oid": text }.
std::optional<std::string> idText(const Json& value) {
  // The trimmed text may come out empty, which is still a result here; idList tests for that
  // itself.
  if (value.is_string()) {
    return trim(value.get<std::string>());
  }
  if (value.is_object() && value.contains("$oid") && value["$oid"].is_string()) {
    return trim(value["$oid"].get<std::string>());
  }
  return std::nullopt;
}

// Repeated ids are dropped and the first position is kept, so ["a", "b", "a"] gives a, b. When
// arrayField yields nothing the list is empty, and as a collection's members that takes every
// product out of it.
std::vector<std::string> idList(const Json& body, const std::string& field) {
  const Json* value = arrayField(body, field);
  std::vector<std::string> ids;
  if (!value) {
    return ids;
  }
  for (std::size_t i = 0; i < value->size(); ++i) {
    auto id = idText((*value)[i]);
    if (!id || id->empty()) {
      throw badRequest(itemPath(field, i) + " must be an id (got " + shownValue((*value)[i]) + ")");
    }
    if (std::find(ids.begin(), ids.end(), *id) == ids.end()) {
      ids.push_back(*id);
    }
  }
  return ids;
}

std::string checkedSlug(const std::string& text) {
  // Lowercasing comes before the check, so "Summer-Sale" is accepted as "summer-sale", while a
  // space inside is refused. An empty slug passes and is removed later by setFormField.
  const std::string slug = lowerCase(trim(text));
  // The characters are taken as unsigned because std::isalnum is undefined for negative values,
  // which bytes of non-ASCII text can be.
  for (unsigned char c : slug) {
    if (!std::isalnum(c) && c != '-') {
      throw badRequest("slug may hold only the letters a-z, digits and - (got \"" + text + "\")");
    }
  }
  return slug;
}

Json checkedSeo(const Json& seo) {
  if (!seo.is_object()) {
    throw badRequest("seo must be an object (got " + shownValue(seo) + ")");
  }
  Json checked = Json::object();
  for (const auto& [key, value] : seo.items()) {
    if (key != "meta_title" && key != "meta_description") {
      throw badRequest("seo." + key + " is not a field of seo; use meta_title, meta_description");
    }
    // Blank texts are left out, so the result can be an empty object; setFormField then drops
    // `seo` altogether.
    if (auto text = textField(seo, key, "seo"); text && !trim(*text).empty()) {
      checked[key] = trim(*text);
    }
  }
  return checked;
}

// One form field from the body into the stored collection; null or empty clears it.
void setFormField(Json& collection, const Json& body, const std::string& field) {
  // Returning here for absent and null values is what the branches below build on when they
  // dereference the result of an optional field reader. Clearing `title` is not refused here but
  // by collectionFrom, once the fields are merged.
  if (!body.contains(field) || body[field].is_null()) {
    collection.erase(field);
    return;
  }
  if (field == "title") {
    collection["title"] = requiredTextUpTo(body, "title", 255);
  } else if (field == "description") {
    collection["description"] = *textField(body, field);
  } else if (field == "slug") {
    collection["slug"] = checkedSlug(*textField(body, field));
  } else if (field == "type") {
    const std::string type = lowerCase(trim(*textField(body, field)));
    // The product editor's quick dialog calls an automated collection "smart".
    if (type == "automated" || type == "smart") {
      // Stored under one name whichever the caller used, so "smart" does not spread to newly saved
      // types.
      collection["type"] = "automated";
    } else if (type == "manual") {
      collection["type"] = "manual";
    } else {
      throw badRequest("type must be manual or automated (got \"" + *textField(body, field) +
                       "\")");
    }
  } else if (field == "rules") {
    collection["rules"] = checkCollectionRules(body[field]);
  } else if (field == "is_published") {
    collection["is_published"] = *boolField(body, field);
  } else if (field == "sales_channels") {
    std::vector<std::string> channels;
    const auto given = *textListField(body, field);
    for (std::size_t i = 0; i < given.size(); ++i) {
      if (std::find(kChannels.begin(), kChannels.end(), given[i]) == kChannels.end()) {
        throw badRequest(itemPath(field, i) + " must be one of " + joined(kChannels) + " (got \"" +
                         given[i] + "\")");
      }
      // A channel given twice is stored once. An empty list stays stored as an empty list, since
      // the clean-up below covers only description, slug and seo.
      if (std::find(channels.begin(), channels.end(), given[i]) == channels.end()) {
        channels.push_back(given[i]);
      }
    }
    collection["sales_channels"] = channels;
  } else if (field == "seo") {
    collection["seo"] = checkedSeo(body[field]);
  }
  // This runs after whichever field was set, so an empty description or slug already in the stored
  // collection goes too.
  for (const char* text : {"description", "slug"}) {
    if (collection.contains(text) && textOf(collection, text).empty()) {
      collection.erase(text);
    }
  }
  if (collection.contains("seo") && collection["seo"].empty()) {
    collection.erase("seo");
  }
}

// The two parts are stored in different places: the collection in its own document, the members on
// the products. An unset `members` leaves the products as they are, while an empty list removes
// them all from the collection.
struct CollectionWrite {
  Json collection;                                  // to store, without membership
  std::optional<std::vector<std::string>> members;  // a manual collection's products, when given
};

// The collection to store from a body. `replace`: the body is the collection form's whole
// save, so form fields it leaves out are cleared; otherwise only the fields it carries
// change (the product screens send just `product_ids`).
CollectionWrite collectionFrom(const Json& body, const std::optional<Json>& existing,
                               bool replace) {
  if (!body.is_object()) {
    throw badRequest("The body must be a JSON object (got " + shownValue(body) + ")");
  }
  for (const auto& [key, value] : body.items()) {
    // Server fields are let through here but not copied: the code below reads only the form
    // fields, `image` and `product_ids` from the body.
    const bool known = key == "product_ids" || key == "image" || kServerFields.count(key) ||
                       std::find(kFormFields.begin(), kFormFields.end(), key) != kFormFields.end();
    if (!known) {
      throw badRequest(key + " is not a field of a collection");
    }
  }
  CollectionWrite write;
  // Starting from the stored collection lets fields the body does not mention survive a partial
  // update.
  write.collection = existing ? *existing : Json::object();
  for (const auto& field : kFormFields) {
    if (replace || body.contains(field)) {
      setFormField(write.collection, body, field);
    }
  }
  // Checked on the merged result, so a partial update without a title passes when the stored
  // collection has one, but a title sent as null is refused.
  if (!write.collection.contains("title")) {
    throw badRequest("title is required");
  }
  // A form save that leaves the type out has just cleared it, so the stored type is put back;
  // otherwise an automated collection would turn manual by omission.
  if (!write.collection.contains("type")) {
    write.collection["type"] = existing ? textOf(*existing, "type", "manual") : "manual";
  }
  if (body.contains("image")) {
    if (body["image"].is_null()) {
      write.collection.erase("image");
    } else {
      // The result is not used; the call is there for its check of the field before the value is
      // copied as it came.
      objectField(body, "image");
      write.collection["image"] = body["image"];
    }
  }
  // The type tested is the merged one, so a body without `type` is judged by what the collection
  // already is.
  if (isAutomated(write.collection)) {
    // Membership follows the conditions; product ids sent along are not the seller's
    // choice to keep.
    if (!write.collection.contains("rules")) {
      // With no conditions nothing matches, so the collection stays empty until it is given some.
      write.collection["rules"] = {{"match", "all"}, {"conditions", Json::array()}};
    }
  } else {
    // Only rules sent in this body are an error. Rules left over from when the collection was
    // automated are erased just below, so switching to manual needs no more than the new type.
    if (body.contains("rules") && !body["rules"].is_null()) {
      throw badRequest("rules apply to automated collections only (type is manual)");
    }
    write.collection.erase("rules");
    if (body.contains("product_ids")) {
      write.members = idList(body, "product_ids");
    }
  }
  // `_id` and `created_at` are kept because they can only come from the stored collection at this
  // point. Without `_id`, saveCollection could not tell which document to update, and `created_at`
  // is a field the list can be sorted by.
  for (const auto& field : kServerFields) {
    if (field != "_id" && field != "created_at") {
      write.collection.erase(field);
    }
  }
  // carryOverStoredMembers takes this field as the mark of a collection still to be converted, so
  // it must not be written back.
  write.collection.erase("product_ids");
  return write;
}

// The product fields conditions read, for every live product, oldest first. Only those
// fields are taken out in SQL: parsing whole products (variants, images, descriptions)
// would cost several times more on a large catalogue.
std::vector<Json> conditionFacts(Session& session, const std::string& sellerId) {
  // The json_type tests let only real numbers and arrays through. json_extract turns a JSON true
  // into 1, which would otherwise pass for a price, and a price stored as text is left out in the
  // same way.
  auto statement = session.prepare(
      "SELECT id, json_extract(body, '$.title'), json_extract(body, '$.brand_name'), "
      "json_extract(body, '$.category_id'), json_extract(body, '$.sub_category_id'), "
      "CASE json_type(body, '$.price') WHEN 'real' THEN json_extract(body, '$.price') "
      "WHEN 'integer' THEN json_extract(body, '$.price') END, "
      "CASE json_type(body, '$.stock') WHEN 'real' THEN json_extract(body, '$.stock') "
      "WHEN 'integer' THEN json_extract(body, '$.stock') END, "
      "CASE json_type(body, '$.tags') WHEN 'array' THEN json_extract(body, '$.tags') END "
      "FROM documents WHERE seller_id = ?1 AND collection = 'products' AND deleted = 0 "
      "ORDER BY json_extract(body, '$.created_at'), id");
  statement.bind(1, sellerId);
  // The order must follow columns 1 to 4 of the query, with brand_name and the category ids under
  // the names conditionHolds reads.
  const char* texts[] = {"title", "brand_name", "category_id", "sub_category_id"};
  std::vector<Json> products;
  while (statement.step()) {
    Json product = {{"_id", statement.text(0)}};
    for (int i = 0; i < 4; ++i) {
      if (auto text = statement.optionalText(i + 1)) {
        product[texts[i]] = *text;
      }
    }
    if (!statement.isNull(5)) {
      product["price"] = statement.real(5);
    }
    if (!statement.isNull(6)) {
      product["stock"] = statement.real(6);
    }
    if (!statement.isNull(7)) {
      // Parsing is told not to throw, and a failed parse yields a value that is not an array, so
      // unreadable tags are simply left out.
      if (Json tags = Json::parse(statement.text(7), nullptr, false); tags.is_array()) {
        product["tags"] = std::move(tags);
      }
    }
    products.push_back(std::move(product));
  }
  return products;
}

// The products that list the collection in their `collection_ids`, oldest first.
std::vector<std::string> listedMembers(Session& session, const std::string& sellerId,
                                       const std::string& collectionId) {
  // EXISTS yields a product once even if its list names the collection twice.
  auto statement = session.prepare(
      "SELECT id FROM documents WHERE seller_id = ?1 AND collection = 'products' AND deleted = 0 "
      "AND EXISTS (SELECT 1 FROM json_each(body, '$.collection_ids') c WHERE c.value = ?2) "
      "ORDER BY json_extract(body, '$.created_at'), id");
  statement.bind(1, sellerId).bind(2, collectionId);
  std::vector<std::string> ids;
  while (statement.step()) {
    ids.push_back(statement.text(0));
  }
  return ids;
}

// Members of several collections at once. Manual ones are read from the products'
// `collection_ids` in SQL; automated ones take one pass over the products, made only when
// there is one among them.
std::map<std::string, std::vector<std::string>> membersOf(Session& session,
                                                          const std::string& sellerId,
                                                          const std::vector<Json>& collections) {
  std::map<std::string, std::vector<std::string>> members;
  std::vector<const Json*> automated;
  std::set<std::string> manual;
  for (const auto& collection : collections) {
    // Indexing creates the entry, so a collection without members is in the result with an empty
    // list.
    members[textOf(collection, "_id")];
    if (isAutomated(collection)) {
      // These pointers refer into the caller's vector, which stays unchanged for the whole call.
      automated.push_back(&collection);
    } else {
      manual.insert(textOf(collection, "_id"));
    }
  }
  // One query reads the lists of all live products of the store and picks out the wanted ids here,
  // instead of querying once per collection. An automated collection's id found in a product's
  // list is passed over, since it is not in `manual`.
  if (!manual.empty()) {
    auto statement = session.prepare(
        "SELECT c.value, d.id FROM documents d, json_each(d.body, '$.collection_ids') c WHERE "
        "d.seller_id = ?1 AND d.collection = 'products' AND d.deleted = 0 AND c.type = 'text' "
        "ORDER BY json_extract(d.body, '$.created_at'), d.id");
    statement.bind(1, sellerId);
    while (statement.step()) {
      if (const std::string id = statement.text(0); manual.count(id)) {
        members[id].push_back(statement.text(1));
      }
    }
  }
  if (automated.empty()) {
    return members;
  }
  // Each product is tested against each automated collection, so the work grows with both counts.
  // Products arrive in the same order as in the manual query, so both kinds of collection list
  // their oldest members first.
  for (const auto& product : conditionFacts(session, sellerId)) {
    const std::string productId = textOf(product, "_id");
    for (const Json* collection : automated) {
      const auto rules = collection->find("rules");
      if (rules != collection->end() && matchesCollectionRules(product, *rules)) {
        members[textOf(*collection, "_id")].push_back(productId);
      }
    }
  }
  return members;
}

// The count is taken from the list itself, so the two cannot disagree in an answer.
Json withMembers(Json collection, const std::vector<std::string>& members) {
  collection["product_ids"] = members;
  collection["product_count"] = members.size();
  return collection;
}

Json answerFor(Session& session, const std::string& sellerId, const Json& collection) {
  return withMembers(collection,
                     membersOf(session, sellerId, {collection})[textOf(collection, "_id")]);
}

void setListed(Services& services, Session& session, const std::string& sellerId, Json product,
               const std::string& collectionId, bool listed) {
  // The collection's id is left out of the copy and then appended if wanted, so it ends up in the
  // list at most once. From a, b, removing a gives b, and adding a gives b, a. Entries that are
  // not texts are lost in the rewrite.
  std::vector<std::string> ids;
  for (const auto& id : product.value("collection_ids", Json::array())) {
    if (id.is_string() && id.get<std::string>() != collectionId) {
      ids.push_back(id.get<std::string>());
    }
  }
  if (listed) {
    ids.push_back(collectionId);
  }
  product["collection_ids"] = ids;
  services.documents.upsert(session, sellerId, kProducts, std::move(product));
}

// Makes exactly `wanted` the products listing the collection, in the same transaction
// as the collection's own write (each changed product gets its sync-feed row).
void setMembers(Services& services, Session& session, const std::string& sellerId,
                const std::string& collectionId, const std::vector<std::string>& wanted) {
  // Only the difference is written. With p1 and p2 listed and p2 and p3 wanted, p3 is added, p1 is
  // taken out and p2 is not touched, which spares it a needless write and sync-feed row.
  const std::vector<std::string> current = listedMembers(session, sellerId, collectionId);
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (std::find(current.begin(), current.end(), wanted[i]) != current.end()) {
      continue;
    }
    auto product = services.documents.find(session, sellerId, kProducts, wanted[i]);
    if (!product) {
      throw badRequest(itemPath("product_ids", i) + " names no product of this store (got \"" +
                       wanted[i] + "\")");
    }
    setListed(services, session, sellerId, std::move(*product), collectionId, true);
  }
  for (const auto& id : current) {
    if (std::find(wanted.begin(), wanted.end(), id) == wanted.end()) {
      if (auto product = services.documents.find(session, sellerId, kProducts, id)) {
        setListed(services, session, sellerId, std::move(*product), collectionId, false);
      }
    }
  }
}

// Collections stored before membership moved to the products kept their own
// `product_ids`; those are carried over to the products once, so nothing the seller
// picked is lost and there is one list again.
void carryOverStoredMembers(Services& services, const std::string& sellerId) {
  // A read settles the usual case, where nothing is left to convert, without starting a write on
  // each request.
  const bool pending = services.db.read([&](Session& session) {
    auto statement = session.prepare(
        "SELECT 1 FROM documents WHERE seller_id = ?1 AND collection = 'collections' AND "
        "deleted = 0 AND json_type(body, '$.product_ids') IS NOT NULL LIMIT 1");
    statement.bind(1, sellerId);
    const bool found = statement.step();
    statement.reset();
    return found;
  });
  if (!pending) {
    return;
  }
  services.db.write([&](Session& session) {
    // The query is run again inside the write, because another request may have converted the same
    // collections since the read above.
    auto statement = session.prepare(
        "SELECT body FROM documents WHERE seller_id = ?1 AND collection = 'collections' AND "
        "deleted = 0 AND json_type(body, '$.product_ids') IS NOT NULL");
    statement.bind(1, sellerId);
    // The rows are collected and the statement reset before any update, since the loop below
    // writes to the very table the query is reading.
    std::vector<Json> stored;
    while (statement.step()) {
      if (auto collection = readStoredDocument(statement.text(0))) {
        stored.push_back(std::move(*collection));
      }
    }
    statement.reset();
    for (auto& collection : stored) {
      const std::string id = textOf(collection, "_id");
      const std::string type = lowerCase(textOf(collection, "type"));
      if (type == "smart") {
        collection["type"] = "automated";
      }
      // An automated collection's stored ids are dropped without being copied, as its rules
      // decide. The array test matters because the query also finds a `product_ids` holding a JSON
      // null.
      if (!isAutomated(collection) && collection["product_ids"].is_array()) {
        const auto listed = listedMembers(session, sellerId, id);
        for (const auto& value : collection["product_ids"]) {
          auto productId = idText(value);
          if (!productId || std::find(listed.begin(), listed.end(), *productId) != listed.end()) {
            continue;
          }
          // An id whose product no longer exists is skipped, unlike in setMembers, where it is an
          // error: an outdated list should not make an ordinary request fail.
          if (auto product = services.documents.find(session, sellerId, kProducts, *productId)) {
            setListed(services, session, sellerId, std::move(*product), id, true);
          }
        }
      }
      // Removing the field is what makes the conversion happen once, since the queries above look
      // for collections that still have it.
      collection.erase("product_ids");
      collection.erase("product_count");
      services.documents.upsert(session, sellerId, kCollections, std::move(collection));
    }
  });
}

// The lookup is limited to the caller's store, so another store's collection gives the same 404 as
// one that does not exist.
Json loadCollection(Services& services, Session& session, const RequestContext& context) {
  auto collection =
      services.documents.find(session, context.sellerId(), kCollections, context.param("id"));
  if (!collection) {
    throw notFound("Collection not found");
  }
  return *collection;
}

Json saveCollection(Services& services, Session& session, const std::string& sellerId,
                    CollectionWrite write, const std::optional<Json>& existing) {
  // The id is set here and not left to the store, because setMembers needs it to write into the
  // products.
  if (!existing) {
    write.collection["_id"] = newObjectId();
  }
  const std::string id = textOf(write.collection, "_id");
  Json stored = services.documents.upsert(session, sellerId, kCollections, write.collection);
  if (isAutomated(stored)) {
    // Turned automated: the products no longer pick it.
    setMembers(services, session, sellerId, id, {});
  } else if (write.members) {
    setMembers(services, session, sellerId, id, *write.members);
  }
  // Membership is read back through the same session after the updates, so the answer includes
  // what this save has just changed.
  return answerFor(session, sellerId, stored);
}

}  // namespace

// Checks the `collection_ids` of a product about to be saved and returns the product with a
// cleaned list. A null is treated like an absent field, and both leave the product without one.
Json checkedCollectionIds(Services& services, Session& session, const std::string& sellerId,
                          Json product, const std::optional<Json>& existing) {
  if (!product.contains("collection_ids") || product["collection_ids"].is_null()) {
    product.erase("collection_ids");
    return product;
  }
  std::set<std::string> had;
  if (existing) {
    for (const auto& id : existing->value("collection_ids", Json::array())) {
      if (id.is_string()) {
        had.insert(id.get<std::string>());
      }
    }
  }
  std::vector<std::string> ids;
  const Json given = product["collection_ids"];
  for (std::size_t i = 0; i < given.size(); ++i) {
    // Entries must already be known to be texts, because `get` throws a JSON type error for any
    // other kind.
    const std::string id = trim(given[i].get<std::string>());
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
      continue;
    }
    auto collection =
        id.empty() ? std::nullopt : services.documents.find(session, sellerId, kCollections, id);
    const bool manual = collection && !isAutomated(*collection);
    if (manual) {
      ids.push_back(id);
    } else if (!had.count(id)) {
      throw badRequest(itemPath("collection_ids", i) + " \"" + id + "\" " +
                       (collection ? "is an automated collection, whose products follow its "
                                     "conditions"
                                   : "names no collection of this store"));
    }
  }
  product["collection_ids"] = ids;
  return product;
}

// No value means the collection was not found or is not automated, while an empty list means an
// automated collection that no product matches at present.
std::optional<std::vector<std::string>> automatedMembers(Session& session,
                                                         const std::string& sellerId,
                                                         const std::string& collectionId) {
  auto statement = session.prepare(
      "SELECT seller_id, body FROM documents WHERE collection = 'collections' AND deleted = 0 AND "
      "id = ?1 AND (?2 = '' OR seller_id = ?2) LIMIT 1");
  statement.bind(1, collectionId).bind(2, sellerId);
  std::optional<std::pair<std::string, Json>> found;
  if (statement.step()) {
    if (auto collection = readStoredDocument(statement.text(1))) {
      found.emplace(statement.text(0), std::move(*collection));
    }
  }
  statement.reset();
  if (!found || !isAutomated(found->second)) {
    return std::nullopt;
  }
  // Members are read for the store named in the row, found->first, because the query can also find
  // a collection without being given its store.
  return membersOf(session, found->first, {found->second})[collectionId];
}

void registerProductCollectionRoutes(Api& api, Services& services) {
  const Access write = Access::needs("manage_inventory");

  api.get("/collections", Access::signedIn(), [&services](RequestContext& context) {
    const Paging paging = pagingFrom(context, 50);
    const SortOrder sort = sortFrom(context, "created_at");
    // Sorting is limited to these three fields, and any other name is refused before the database
    // is used.
    if (sort.field != "created_at" && sort.field != "updated_at" && sort.field != "title") {
      throw badRequest("sort cannot order by \"" + sort.field +
                       "\"; use title, created_at or updated_at");
    }
    // This may write, so it runs before the read below opens its session instead of inside it.
    carryOverStoredMembers(services, context.sellerId());
    return Answer(services.db.read([&](Session& session) {
      ListQuery query;
      query.search = searchFrom(context);
      query.searchFields = {"title"};
      query.sortField = sort.field;
      query.descending = sort.descending;
      query.limit = paging.limit;
      query.offset = paging.offset();
      ListPage page = services.documents.list(session, context.sellerId(), kCollections, query);
      // Members for the whole page are gathered in one call, so several automated collections
      // share a single pass over the products.
      auto members = membersOf(session, context.sellerId(), page.items);
      Json collections = Json::array();
      // The list carries counts only: an automated collection may hold the whole catalogue,
      // and its members are read one collection at a time.
      for (auto& collection : page.items) {
        const std::string id = textOf(collection, "_id");
        collection["product_count"] = members[id].size();
        collections.push_back(std::move(collection));
      }
      return pageAnswer(collections, page.total, paging, "collections");
    }));
  });

  api.get("/collections/{id}", Access::signedIn(), [&services](RequestContext& context) {
    carryOverStoredMembers(services, context.sellerId());
    return Answer(services.db.read([&](Session& session) {
      return answerFor(session, context.sellerId(), loadCollection(services, session, context));
    }));
  });

  api.post("/collections", write, [&services](RequestContext& context) {
    // The body is checked before the write begins, so a faulty one is refused without opening a
    // transaction. There is nothing to carry over for a collection that does not exist yet.
    CollectionWrite fields = collectionFrom(context.body(), std::nullopt, true);
    Json created = services.db.write([&](Session& session) {
      return saveCollection(services, session, context.sellerId(), std::move(fields), std::nullopt);
    });
    context.status(201);
    return Answer(created);
  });

  // The collection form sends its whole state with `title`; other callers send only the
  // fields they change.
  auto update = [&services](RequestContext& context, bool formSave) {
    // This has to come before the save: collectionFrom erases a stored `product_ids`, and a list
    // not yet carried over to the products would be lost with it.
    carryOverStoredMembers(services, context.sellerId());
    const Json& body = context.body();
    return Answer(services.db.write([&](Session& session) {
      // Loaded inside the write that also saves, so the merge starts from the state this
      // transaction sees and not from an earlier read.
      Json existing = loadCollection(services, session, context);
      // A PUT carrying only `product_ids` has no title and is therefore merged like a PATCH;
      // replacing would clear the other form fields and fail for want of a title.
      CollectionWrite fields =
          collectionFrom(body, existing, formSave && body.is_object() && body.contains("title"));
      return saveCollection(services, session, context.sellerId(), std::move(fields), existing);
    }));
  };
  api.put("/collections/{id}", write,
          [update](RequestContext& context) { return update(context, true); });
  api.patch("/collections/{id}", write,
            [update](RequestContext& context) { return update(context, false); });

  api.del("/collections/{id}", write, [&services](RequestContext& context) {
    carryOverStoredMembers(services, context.sellerId());
    services.db.write([&](Session& session) {
      // The result is not needed; the call answers 404 for an unknown id before any product is
      // changed.
      loadCollection(services, session, context);
      // No product may keep naming a collection that is gone.
      setMembers(services, session, context.sellerId(), context.param("id"), {});
      services.documents.remove(session, context.sellerId(), kCollections, context.param("id"));
    });
    return Answer(Json{{"success", true}, {"_id", context.param("id")}});
  });
}

}  // namespace kovrin::backend::catalogue
