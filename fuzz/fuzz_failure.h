// How a jury fuzz target reports a broken property: one line on stderr naming the target (its
// CK_FUZZ_TARGET, set by the build) and the property, with the bytes that show it escaped,
// then abort(), so that libFuzzer keeps the input as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#ifndef CK_FUZZ_TARGET
#error "CK_FUZZ_TARGET names the fuzz target (ck_fuzz_jury_target sets it)"
#endif

// At most the first 2000 bytes, a line feed as \n, other bytes outside printable ASCII as \xHH.
inline std::string escaped(std::string_view s) {
  std::string out;
  for (unsigned char c : s.substr(0, 2000)) {
    if (c == '\n') out += "\\n";
    else if (c >= 0x20 && c < 0x7f) out += static_cast<char>(c);
    else {
      static constexpr char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

[[noreturn]] inline void fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "%s: %s%s%s\n", CK_FUZZ_TARGET, what, detail.empty() ? "" : ": ", escaped(detail).c_str());
  std::abort();
}

inline void check(bool ok, const char* what, std::string_view detail = {}) {
  if (!ok) fail(what, detail);
}
