#pragma once

#include "app/config.h"
#include "app/scheduler.h"
#include "db/database.h"
#include "events/event_hub.h"
#include "sim/mailbox.h"
#include "store/clock.h"
#include "store/documents.h"
#include "sync/stream_slots.h"

namespace kovrin::backend {

// The server's shared parts, made once at start and handed to every route module.
struct Services {
  Config& config;
  Database& db;
  ChangeClock& clock;
  EventHub& hub;
  DocumentStore& documents;
  Mailbox& mailbox;
  Scheduler& scheduler;
  StreamSlots& streams;
};

}  // namespace kovrin::backend
