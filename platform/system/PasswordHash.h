#pragma once
// Salted, deliberately slow password hashes (Argon2id), so that a stored hash gives nobody the
// password back and guessing it costs time. A hash is one line of printable text that carries
// its own salt and cost, so hashes made with other costs still verify.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The hash of `password`, at most 127 characters; none when the library could not start or the
// memory the hash needs was not available.
std::optional<std::string> hashPassword(std::string_view password);
// Whether `password` is the one `hash` was made from. A damaged hash matches nothing.
bool passwordMatches(const std::string& hash, std::string_view password);

// Tests that make many hashes may ask for the library's least cost (true) instead of the
// interactive one; the hashes verify either way.
void setLeastHashCostForTesting(bool least);

} // namespace platform
