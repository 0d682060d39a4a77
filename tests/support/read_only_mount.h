// A directory seen read-only by one child process only.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kestrava::testing {

// Runs `work` in a child process that sees `path` as a read-only bind mount, in a private mount
// namespace that dies with the child, and returns the text `work` returned. Returns nothing where
// such a mount cannot be made (not root, no mount namespaces).
std::optional<std::string> InReadOnlyMount(const std::string& path,
                                           const std::function<std::string()>& work);

}  // namespace kestrava::testing
