#pragma once
// Shared pieces of the fault harnesses (kill during save, full disc, one folder for two
// machines). Each runs a few rounds in the suite; tools/proof.sh runs them long by hand,
// setting the number of rounds through the environment. Each prints its figures on a line that
// starts with "figures:", which the script collects.

#include "players/Player.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

// The number of rounds for a harness: the environment's `variable` when set, else `inSuite`.
inline long roundsFrom(const char* variable, long inSuite) {
    const char* text = std::getenv(variable);
    const long rounds = text ? std::strtol(text, nullptr, 10) : 0;
    return rounds > 0 ? rounds : inSuite;
}

template <typename... Args> void printFigures(const char* format, Args... args) {
    std::printf("figures: ");
    std::printf(format, args...);
    std::printf("\n");
    std::fflush(stdout);
}

// The temporaries a save leaves beside `fileName` in `folder` while it runs (".name-XXXXXX").
inline std::vector<std::string> temporariesOf(const std::string& folder,
                                              const std::string& fileName) {
    std::vector<std::string> found;
    const std::string prefix = "." + fileName + "-";
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
                found.push_back(folder + "/" + name);
        }
        ::closedir(listing);
    }
    return found;
}

// Writes all of `bytes` to `fd`; a child tells its parent what it did this way.
inline void tell(int fd, const void* bytes, size_t count) {
    const char* at = static_cast<const char*>(bytes);
    for (size_t done = 0; done < count;) {
        const ssize_t n = ::write(fd, at + done, count - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

inline void addResult(Player& player, const TestResult& r) {
    player.addResult(r.activity, r.finishedAt, r.list, r.correct, r.attempted, r.elapsedMs);
}
