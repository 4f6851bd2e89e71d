#include "app/routes.h"

namespace kovrin::backend {

std::string seedDemo(Services&) {
  return "demo store not available\n";
}
void seedLarge(Services&, int) {}

}  // namespace kovrin::backend
