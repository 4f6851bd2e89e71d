/*
 * Serves the saved customer segments under /buyers/segments and a preview of unsaved filters. A
 * segment stores only its name and filters. Membership is worked out on each read by `evaluate`,
 * which runs every customer through matchesSegment, so counts follow the current customers and are
 * never written back. Request bodies are checked before a write transaction is opened, and the
 * routes for a single segment go through loadSegment to answer 404 for an unknown id.
 */
#include "catalogue/catalogue_routes.h"
#include "catalogue/customers.h"
#include "catalogue/json_fields.h"
#include "catalogue/segment_rules.h"

namespace kovrin::backend::catalogue {
namespace {

constexpr const char* kSegments = "segments";

// On creation both fields are required. On a patch, only those present are checked and returned,
// so the ones left out keep their stored value.
Json segmentFields(const Json& body, bool creating) {
  Json fields = Json::object();
  if (creating || body.contains("name")) {
    fields["name"] = requiredTextUpTo(body, "name", 100);
  }
  if (creating || body.contains("filters")) {
    // Reached without filters only on creation. The test comes before body["filters"] is read, so
    // a missing field gets its own 400.
    if (!body.contains("filters")) {
      throw badRequest("filters is required");
    }
    // Passes true for requireRules, while the evaluate route passes false for filters that are
    // still being edited.
    fields["filters"] = checkSegmentFilters(body["filters"], true);
  }
  return fields;
}

// `count` covers all matches, while `sample` stops growing at the size the caller asks for.
struct Evaluation {
  std::int64_t count = 0;
  Json sample = Json::array();
};

// Loads the order facts once for the whole store and reads the clock once, so all customers are
// judged at the same moment. A sampleSize of 0 gives the count alone.
Evaluation evaluate(Services& services, Session& session, const std::string& sellerId,
                    const Json& filters, std::size_t sampleSize) {
  Evaluation result;
  const auto facts = customerFacts(session, sellerId);
  const auto now = services.clock.now();
  for (auto& customer : allCustomers(session, sellerId)) {
    auto found = facts.find(textOf(customer, "_id"));
    // A customer with no entry in the facts is judged on default ones instead of being skipped, so
    // rules can still match people without orders.
    const CustomerFacts mine = found == facts.end() ? CustomerFacts{} : found->second;
    if (matchesSegment(customer, mine, filters, now)) {
      ++result.count;
      if (result.sample.size() < sampleSize) {
        // The customer is moved away here, which is fine only because nothing reads it later in
        // the loop.
        result.sample.push_back(customerRow(std::move(customer), mine));
      }
    }
  }
  return result;
}

Json loadSegment(Services& services, Session& session, const RequestContext& context) {
  auto segment =
      services.documents.find(session, context.sellerId(), kSegments, context.param("id"));
  if (!segment) {
    throw notFound("Segment not found");
  }
  return *segment;
}

// Gives the segment's fields both at the top level and under "segment", so a client can read
// either form.
Json segmentAnswer(const Json& segment) {
  Json answer = segment;
  answer["segment"] = segment;
  return answer;
}

}  // namespace

void registerSegmentRoutes(Api& api, Services& services) {
  const Access customers = Access::needs("view_customers");

  api.get("/buyers/segments", customers, [&services](RequestContext& context) {
    return Answer(services.db.read([&](Session& session) {
      ListQuery query;
      query.sortField = "created_at";
      query.descending = false;
      query.limit = 1000;
      Json segments = Json::array();
      auto stored = services.documents.list(session, context.sellerId(), kSegments, query);
      for (auto& segment : stored.items) {
        // Each segment walks all customers again, so the cost of this route grows with segments
        // times customers.
        segment["count"] = evaluate(services, session, context.sellerId(),
                                    segment.value("filters", Json::object()), 0)
                               .count;
        segments.push_back(std::move(segment));
      }
      return Json{{"segments", segments}, {"items", segments}, {"total", segments.size()}};
    }));
  });

  api.post("/buyers/segments/evaluate", customers, [&services](RequestContext& context) {
    const Json& body = context.body();
    if (!body.contains("filters")) {
      throw badRequest("filters is required");
    }
    const Json filters = checkSegmentFilters(body["filters"], false);
    return Answer(services.db.read([&](Session& session) {
      Evaluation result = evaluate(services, session, context.sellerId(), filters, 10);
      return Json{{"count", result.count}, {"sample", result.sample}};
    }));
  });

  api.get("/buyers/segments/{id}", customers, [&services](RequestContext& context) {
    return Answer(services.db.read([&](Session& session) {
      Json segment = loadSegment(services, session, context);
      segment["count"] = evaluate(services, session, context.sellerId(),
                                  segment.value("filters", Json::object()), 0)
                             .count;
      return segmentAnswer(segment);
    }));
  });

  api.post("/buyers/segments", customers, [&services](RequestContext& context) {
    Json fields = segmentFields(context.body(), true);
    Json created = services.db.write([&](Session& session) {
      return *services.documents.insert(session, context.sellerId(), kSegments, fields);
    });
    context.status(201);
    return Answer(segmentAnswer(created));
  });

  api.patch("/buyers/segments/{id}", customers, [&services](RequestContext& context) {
    Json fields = segmentFields(context.body(), false);
    return Answer(segmentAnswer(services.db.write([&](Session& session) {
      // The result is dropped: the call is there for its 404, made in the same transaction as the
      // patch.
      loadSegment(services, session, context);
      return *services.documents.patch(session, context.sellerId(), kSegments, context.param("id"),
                                       fields);
    })));
  });

  api.del("/buyers/segments/{id}", customers, [&services](RequestContext& context) {
    services.db.write([&](Session& session) {
      loadSegment(services, session, context);
      services.documents.remove(session, context.sellerId(), kSegments, context.param("id"));
    });
    return Answer(Json{{"success", true}, {"_id", context.param("id")}});
  });
}

}  // namespace kovrin::backend::catalogue
