#pragma once

#include <httplib.h>

#include <string>

#include "app/services.h"

namespace kovrin::backend {

// The simulated KRA eTIMS: a paid order waits with `etims_sync_status` "pending" and, a
// moment later (`Config::etimsDelay`), receives its control unit number, invoice number and
// verification link ("synced"), or a failure ("failed", retried automatically a few times
// before "failed_permanent") while the eTIMS switch says fail. A synced order also keeps
// what its invoice declared, `etims_tax_summary`: per tax class and rate, the taxable
// amount and the tax. Every write goes through the document store, so tills learn of it
// through the change stream.

void createEtimsTables(Session& session);

// Sets the order's eTIMS state to "pending" (the caller stores the order) and submits it
// once the current write transaction has committed. Resets the automatic retries.
void queueFiscalisation(Services& services, const std::string& sellerId, Json& order);

// Submits again every order left pending or failed when the server last stopped.
void resumeFiscalisation(Services& services);

// The public verification page behind `etims_qr_url`: GET /dev/etims/verify/{token}.
void registerEtimsPages(httplib::Server& server, Services& services);

}  // namespace kovrin::backend
