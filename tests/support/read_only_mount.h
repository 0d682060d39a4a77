// Mounts seen by one child process only: a directory seen read-only, or any mounts a test makes.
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

// Runs `work` in a child process, in a private mount namespace that dies with the child, after
// `mount` made its mounts there, and returns the text `work` returned. Returns nothing where
// `mount` fails or no such namespace can be made (not root).
std::optional<std::string> InOwnMounts(const std::function<bool()>& mount,
                                       const std::function<std::string()>& work);

}  // namespace kestrava::testing
