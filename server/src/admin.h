#pragma once

#include <string>
#include <vector>

namespace zs {

// `zelvant-server admin <command> …`: operator and test commands working on the database
// directly. Returns the process exit code; messages go to stdout/stderr.
int runAdmin(const std::vector<std::string>& args);

}  // namespace zs
