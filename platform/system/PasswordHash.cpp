#include "platform/system/PasswordHash.h"

#include <sodium.h>

#include <cstring>

namespace platform {

namespace {

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool& leastCost() {
    static bool least = false;
    return least;
}

} // namespace

std::optional<std::string> hashPassword(std::string_view password) {
    if (!sodiumReady())
        return std::nullopt;
    char hash[crypto_pwhash_STRBYTES] = {};
    // The library's interactive cost: about a tenth of a second and 64 MiB, once per sign-in.
    const bool least = leastCost();
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          least ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          least ? crypto_pwhash_MEMLIMIT_MIN
                                : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return std::string(hash);
}

bool passwordMatches(const std::string& hash, std::string_view password) {
    if (!sodiumReady() || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    // The library reads the hash as a terminated string of at most STRBYTES bytes.
    char stored[crypto_pwhash_STRBYTES] = {};
    std::memcpy(stored, hash.data(), hash.size());
    return crypto_pwhash_str_verify(stored, password.data(), password.size()) == 0;
}

void setLeastHashCostForTesting(bool least) {
    leastCost() = least;
}

} // namespace platform
