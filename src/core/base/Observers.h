#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ostrel {

// Keeps one observer registered for as long as it lives. Moving hands the registration over;
// destroying or cancelling removes it. The observed object may die first: cancelling is then a no-op.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }

private:
    std::function<void()> cancel_;
};

// A list of callbacks told about events of one kind, synchronously and in the order they were added.
// A callback may add or cancel observers while it runs; one cancelled during a notification is not
// called afterwards, one added during it is called from the next notification on.
template <typename Event>
class Observers {
public:
    [[nodiscard]] Subscription add(std::function<void(const Event&)> callback) {
        const std::uint64_t id = nextId_++;
        entries_->push_back({id, std::make_shared<std::function<void(const Event&)>>(std::move(callback))});
        std::weak_ptr<std::vector<Entry>> weak = entries_;
        return Subscription([weak, id] {
            if (auto entries = weak.lock()) {
                std::erase_if(*entries, [id](const Entry& entry) { return entry.id == id; });
            }
        });
    }

    void notify(const Event& event) const {
        const std::vector<Entry> snapshot = *entries_;
        for (const Entry& entry : snapshot) {
            const bool stillThere = std::any_of(entries_->begin(), entries_->end(),
                                                [&](const Entry& e) { return e.id == entry.id; });
            if (stillThere) (*entry.callback)(event);
        }
    }

    bool empty() const { return entries_->empty(); }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<std::function<void(const Event&)>> callback;
    };

    std::shared_ptr<std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
    std::uint64_t nextId_ = 1;
};

} // namespace ostrel
