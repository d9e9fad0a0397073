/*
 * Keeps a process-wide list of Serviced items without duplicates, and services them in the order
 * they registered. serviceAllMovies walks a copy and skips any item removed during the walk. Items
 * added during a walk wait for the next one.
 */
#include "platform/movie/MovieTask.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

// A function-local static, so the list exists on first use, whenever that happens.
std::vector<Serviced*>& registry() {
    static std::vector<Serviced*> items;
    return items;
}

} // namespace

void addServiced(Serviced* item) {
    auto& items = registry();
    if (std::find(items.begin(), items.end(), item) == items.end())
        items.push_back(item);
}

void removeServiced(Serviced* item) {
    auto& items = registry();
    items.erase(std::remove(items.begin(), items.end(), item), items.end());
}

void serviceAllMovies() {
    // A copy, because an end handler may close (and unregister) any player, itself included.
    std::vector<Serviced*> snapshot = registry();
    for (Serviced* item : snapshot) {
        auto& items = registry();
        if (std::find(items.begin(), items.end(), item) != items.end())
            item->service();
    }
}

bool anyServicedNeedsFrames() {
    const auto& items = registry();
    return std::any_of(items.begin(), items.end(),
                       [](const Serviced* item) { return item->needsFrames(); });
}

} // namespace platform
