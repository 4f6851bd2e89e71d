#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace kovrin::backend {

// Caps on open change streams. A stream keeps its connection and a thread for as long as
// the client listens, so one account gets a few (a browser shares one stream between its
// tabs) and the server a bounded number in all.
class StreamSlots {
 public:
  static constexpr std::size_t kPerAccount = 8;
  static constexpr std::size_t kInAll = 1024;

  // Held by an open stream; gives the place back when it goes.
  class Slot {
   public:
    ~Slot();
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

   private:
    friend class StreamSlots;
    Slot(StreamSlots& owner, std::string account, int sock)
        : owner_(owner), account_(std::move(account)), sock_(sock) {}
    StreamSlots& owner_;
    std::string account_;
    int sock_;  // the stream's connection, -1 when not known
  };

  // Takes a place for a stream of `account` on the connection the current thread serves,
  // and moves that connection off the request workers. An account's oldest stream is
  // closed when it already has kPerAccount; throws a 503 HttpError when the server has
  // kInAll open.
  std::shared_ptr<Slot> open(const std::string& account);

 private:
  void close(Slot* slot);

  std::mutex mutex_;
  std::list<Slot*> open_;  // oldest first
};

}  // namespace kovrin::backend
