// SHA-256 of a byte string, as lower-case hexadecimal: the pinned hashes of the test data and
// the content keys of compiled programs. Tested by definition_test against the standard's vectors.
#pragma once

#include <string>
#include <string_view>

namespace jury {

std::string sha256_hex(std::string_view bytes);

}  // namespace jury
