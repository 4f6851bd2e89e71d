#include "sync/stream_slots.h"

#include <sys/socket.h>

#include <algorithm>

#include "app/guarded_server.h"
#include "http/http_error.h"

namespace kovrin::backend {

StreamSlots::Slot::~Slot() {
  owner_.close(this);
}

std::shared_ptr<StreamSlots::Slot> StreamSlots::open(const std::string& account) {
  std::lock_guard lock(mutex_);
  const auto mine = static_cast<std::size_t>(std::count_if(
      open_.begin(), open_.end(), [&](const Slot* slot) { return slot->account_ == account; }));
  if (mine >= kPerAccount) {
    auto oldest = std::find_if(open_.begin(), open_.end(),
                               [&](const Slot* slot) { return slot->account_ == account; });
    // Ends the old stream at the client at once (it reconnects if still wanted); its
    // thread notices at its next write. The connection is closed only after its slot is
    // gone, which takes this lock, so the socket is still the stream's own.
    if ((*oldest)->sock_ >= 0) {
      ::shutdown((*oldest)->sock_, SHUT_RDWR);
    }
    (*oldest)->sock_ = -1;
    open_.erase(oldest);
  } else if (open_.size() >= kInAll) {
    throw HttpError(
        503, "The server has " + std::to_string(kInAll) + " change streams open; try again shortly",
        "too_many_streams");
  }
  const int sock = GuardedServer::detachCurrentConnection();
  std::shared_ptr<Slot> slot(new Slot(*this, account, sock));
  open_.push_back(slot.get());
  return slot;
}

void StreamSlots::close(Slot* slot) {
  std::lock_guard lock(mutex_);
  open_.remove(slot);
}

}  // namespace kovrin::backend
