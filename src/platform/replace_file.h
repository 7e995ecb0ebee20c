// Writes a whole file so that it is either fully replaced or left as it was:
// the bytes go to a temporary beside it, which is then renamed over it. A
// failed or interrupted write never leaves a truncated file behind.
#pragma once

#include <string>

namespace gridtint {

// true when path now holds exactly bytes; false (old file untouched, no
// temporary left) when the folder cannot be written or the write fails.
bool replaceFileContents(const std::string& path, const std::string& bytes);

}  // namespace gridtint
