// bare_dialogue: the floor of the hidden-prime dialogue, the cheapest program a judge can play.
// It writes N queries "? 2 0", reads each reply with one system call per read and no stream
// layer, then answers X. Its time through prime_judge is the cost of N round trips and nothing
// else (prime_guess_perftest); answered by a bare loop instead, it is the round trip itself
// (prime_judge_perftest).
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

static bool number(const char* text, long& v) {
  const char* end = text + std::strlen(text);
  auto [p, ec] = std::from_chars(text, end, v);
  return ec == std::errc{} && p == end && v >= 0;
}

static bool put(std::string_view s) {
  while (!s.empty()) {
    const ssize_t n = ::write(1, s.data(), s.size());
    if (n <= 0) return false;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int main(int argc, char** argv) {
  long n = 0, x = 0;
  if (argc != 3 || !number(argv[1], n) || !number(argv[2], x)) {
    std::fputs("usage: bare_dialogue N X  (N queries \"? 2 0\", then the answer X)\n", stderr);
    return 2;
  }
  char reply[64];
  for (long k = 0; k < n; ++k) {
    if (!put("? 2 0\n")) return 1;
    // One reply line: read until its line feed.
    for (;;) {
      const ssize_t got = ::read(0, reply, sizeof reply);
      if (got <= 0) return 1;
      if (std::memchr(reply, '\n', static_cast<std::size_t>(got))) break;
    }
  }
  return put("! " + std::to_string(x) + "\n") ? 0 : 1;
}
