// Root reads any file and directory, so a test of what an unreadable entry does runs its work in
// a child process that has become "nobody" when the tests run as root.
#pragma once

#include <functional>
#include <string>

namespace kestrava::testing {

// Runs `work` (directly when not root, else in a child that dropped root) and returns what it
// returned; a failed child is a test failure and answers "".
std::string AnswerWithoutPrivileges(const std::function<std::string()>& work);

}  // namespace kestrava::testing
