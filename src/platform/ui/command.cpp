#include "platform/ui/command.h"

#include <algorithm>

#include "platform/ui/errors.h"

namespace ui {

void CommandMap::On(CommandId id, std::function<void()> handler) {
    entries_.push_back({id, id, [handler = std::move(handler)](CommandId) { handler(); }});
}

void CommandMap::OnRange(CommandId first, CommandId last, std::function<void(CommandId)> handler) {
    entries_.push_back({first, last, std::move(handler)});
}

void CommandMap::OnUpdate(CommandId id, std::function<void(CommandUI&)> handler) {
    updates_.push_back({id, id, std::move(handler)});
}

void CommandMap::OnUpdateRange(CommandId first, CommandId last,
                               std::function<void(CommandUI&)> handler) {
    updates_.push_back({first, last, std::move(handler)});
}

bool CommandMap::HasHandler(CommandId id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [id](const Entry& e) { return id >= e.first && id <= e.last; });
}

bool CommandMap::Run(CommandId id) const {
    for (const Entry& e : entries_) {
        if (id >= e.first && id <= e.last) {
            // Copied: a handler may change the map it lives in.
            auto run = e.run;
            Guarded("command handler", [&] { run(id); });
            return true;
        }
    }
    return false;
}

bool CommandMap::Update(CommandUI& item) const {
    for (const UpdateEntry& e : updates_) {
        if (item.id >= e.first && item.id <= e.last) {
            auto update = e.update;
            Guarded("command update handler", [&] { update(item); });
            return true;
        }
    }
    return false;
}

void CommandTarget::AppendRoute(std::vector<CommandTarget*>& route) {
    route.push_back(this);
}

std::vector<CommandTarget*> CommandTarget::Route() {
    std::vector<CommandTarget*> route;
    AppendRoute(route);
    // A target reached twice (two views of one document) answers only the first time.
    std::vector<CommandTarget*> unique;
    for (CommandTarget* t : route) {
        if (t != nullptr && std::find(unique.begin(), unique.end(), t) == unique.end()) {
            unique.push_back(t);
        }
    }
    return unique;
}

bool CommandTarget::ExecuteCommand(CommandId id) {
    for (CommandTarget* target : Route()) {
        if (target->commands_.Run(id)) {
            return true;
        }
    }
    return false;
}

bool CommandTarget::HasCommandHandler(CommandId id) {
    auto route = Route();
    return std::any_of(route.begin(), route.end(),
                       [id](CommandTarget* t) { return t->commands_.HasHandler(id); });
}

void CommandTarget::UpdateCommand(CommandUI& item, bool disableIfNoHandler) {
    auto route = Route();
    for (CommandTarget* target : route) {
        if (target->commands_.Update(item)) {
            return;
        }
    }
    if (disableIfNoHandler) {
        item.enabled = std::any_of(route.begin(), route.end(), [&](CommandTarget* t) {
            return t->commands_.HasHandler(item.id);
        });
    }
}

}  // namespace ui
