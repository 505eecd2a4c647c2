#pragma once
// Managed states looked up by type, as the desktop framework keeps them.
// Each state guards itself; the store only owns them and remembers the order
// in which they were registered. Looking up a state that was never registered
// is a programming error and stops the program.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace dicewick {

class StateStore {
 public:
  // Registers `state` under type T. A second registration of the same type is
  // refused (returns false) and the first one stays, as the framework does.
  template <class T>
  bool manage(std::shared_ptr<T> state, std::string name) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = states_.emplace(std::type_index(typeid(T)), std::shared_ptr<void>(state));
    if (inserted) order_.push_back(std::move(name));
    return inserted;
  }

  template <class T>
  T& get() const {
    auto found = try_get<T>();
    if (!found) {
      std::fprintf(stderr, "state not managed for type %s\n", typeid(T).name());
      std::abort();
    }
    return *found;
  }

  template <class T>
  T* try_get() const {
    std::lock_guard lock(mutex_);
    auto it = states_.find(std::type_index(typeid(T)));
    return it == states_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  template <class T>
  std::shared_ptr<T> shared() const {
    std::lock_guard lock(mutex_);
    auto it = states_.find(std::type_index(typeid(T)));
    return it == states_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

  std::vector<std::string> registration_order() const {
    std::lock_guard lock(mutex_);
    return order_;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
  std::vector<std::string> order_;
};

}  // namespace dicewick
