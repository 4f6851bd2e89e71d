#pragma once

#include <optional>

#include "store/documents.h"

namespace kovrin::backend::catalogue {

// The fixed category tree every store picks from: { _id, name, parent_id?, icon }.
const Json& allCategories();
std::optional<Json> findCategory(const std::string& id);

}  // namespace kovrin::backend::catalogue
