#pragma once
// A modal box that asks for a password: a caption, a prompt and a masked field, owned by the
// owner window and held under a ModalScope like every box.
//
// Tests install a hook: no box is then shown and the hook gives the answer.

#include <functional>
#include <optional>
#include <string>

namespace platform {

// What was typed (8-bit text; may be empty), or none when the box was cancelled or no box could
// be shown.
std::optional<std::string> askPassword(const std::string& caption, const std::string& prompt);

using PasswordBoxHook = std::function<std::optional<std::string>(const std::string& caption,
                                                                 const std::string& prompt)>;
// Null restores the real box.
void setPasswordBoxHook(PasswordBoxHook hook);

} // namespace platform
