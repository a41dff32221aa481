#include "platform/ui/message.h"

#include <QCoreApplication>
#include <QEvent>
#include <deque>
#include <string>
#include <unordered_map>

#include "platform/ui/window.h"

namespace ui {

MessageId RegisterMessage(std::string_view name) {
    static std::unordered_map<std::string, MessageId> ids;
    if (name.empty()) {
        return 0;
    }
    auto [it, added] = ids.try_emplace(std::string(name), 0);
    if (added) {
        it->second = kFirstRegisteredMessage + static_cast<MessageId>(ids.size() - 1);
    }
    return it->second;
}

namespace {

// Posts wait here in order; each one wakes the dispatcher once through Qt's event queue, and
// the dispatcher delivers the oldest waiting post. A post whose window has gone is dropped.
class PostQueue : public QObject {
  public:
    struct Post {
        WindowRef target;
        Message message;
    };

    static PostQueue& Get() {
        static PostQueue* queue = new PostQueue;
        return *queue;
    }

    void Add(const WindowRef& target, const Message& m) {
        posts_.push_back({target, m});
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::postEvent(this, new QEvent(kWake));
        }
    }

    bool DeliverOne() {
        if (posts_.empty()) {
            return false;
        }
        Post post = std::move(posts_.front());
        posts_.pop_front();
        if (Window* w = post.target.get()) {
            w->HandleMessage(post.message);
        }
        return true;
    }

  protected:
    bool event(QEvent* e) override {
        if (e->type() != kWake) {
            return QObject::event(e);
        }
        DeliverOne();
        return true;
    }

  private:
    static constexpr QEvent::Type kWake = static_cast<QEvent::Type>(QEvent::User + 0x2A1);
    std::deque<Post> posts_;
};

}  // namespace

void PostMessage(const WindowRef& window, MessageId id, WParam w, LParam l) {
    if (!window) {
        return;
    }
    PostQueue::Get().Add(window, {id, w, l});
}

void DeliverPostedMessages() {
    while (PostQueue::Get().DeliverOne()) {
    }
}

}  // namespace ui
