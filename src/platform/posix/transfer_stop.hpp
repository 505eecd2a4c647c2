#pragma once
// Ends the network transfers under way at once when the program ends,
// whatever the server does. Each transfer runs through a multi handle of its
// own, whose wait a stop wakes; any other wait of a transfer (a name
// look-up) can ask to be woken too. After a stop every transfer fails at once.
#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace dicewick::platform::posix {

class TransferStop {
 public:
  // Wakes its wait on stop until it is destroyed.
  class Watch {
   public:
    Watch(TransferStop& stop, std::uint64_t id) : stop_(&stop), id_(id) {}
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    ~Watch() { stop_->forget(id_); }

   private:
    TransferStop* stop_;
    std::uint64_t id_;
  };

  // `wake` runs once when the stop comes (at once when it already has), on
  // the stopping thread, never after the watch is gone.
  Watch on_stop(std::function<void()> wake);

  // Runs one transfer on `easy` to its end; CURLE_ABORTED_BY_CALLBACK when
  // the stop came before or during it.
  CURLcode perform(CURL* easy);

  void stop();
  bool stopped() const;

 private:
  void forget(std::uint64_t id);

  mutable std::mutex mutex_;
  std::map<std::uint64_t, std::function<void()>> waits_;
  std::uint64_t next_ = 1;
  bool stopped_ = false;
};

}  // namespace dicewick::platform::posix
