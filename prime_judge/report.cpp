#include "report.h"

#include <cstdio>

namespace prime_judge {

namespace {

std::string fixed3(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

std::string plural(std::uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string quoted(const Report& r) {
  std::string s(1, '"');
  s.append(r.bytes.value_or(""));
  s += '"';
  return s;
}

std::string detail_for(const Report& r, const Dialogue& d, const RunFacts& f) {
  const std::string q = plural(r.queries, "query", "queries");
  const std::string tail = f.stderr_line.empty() ? "" : " (stderr: \"" + f.stderr_line + "\")";
  switch (r.verdict) {
    case Verdict::accepted:
      return "x = " + std::to_string(*r.x) + " found after " + q;
    case Verdict::wrong_answer:
      if (r.primes_left && r.x && d.hidden().fits(*r.answer))
        return "the program answered " + std::to_string(*r.answer) + ", but " + std::to_string(*r.x) +
               " also fits every reply (after " + q + ")";
      return "the program answered " + std::to_string(*r.answer) + ", but x = " +
             (r.x ? std::to_string(*r.x) : std::string("?")) + " (after " + q + ")";
    case Verdict::query_limit_exceeded:
      return "query " + std::to_string(r.queries + 1) + " (line " + std::to_string(*r.line) + ", " + quoted(r) +
             ") is over the limit of " + std::to_string(r.query_limit);
    case Verdict::malformed_line:
      return "line " + std::to_string(*r.line) + " " + quoted(r) + ": " + std::string(d.error()) + " (after " + q + ")";
    case Verdict::no_answer:
      return "the program ended after " + q + " without an answer line";
    case Verdict::output_after_answer:
      return "line " + std::to_string(*r.line) + " " + quoted(r) + " follows the answer " + std::to_string(*r.answer) +
             " (line " + std::to_string(*r.line - 1) + ")";
    case Verdict::time_limit_exceeded:
      if (d.answered_right())
        return "the program answered " + std::to_string(*r.answer) + " after " + q + " but was still running after " +
               seconds_text(f.time_limit);
      return "still running after " + seconds_text(f.time_limit) + " (" + q + " answered)";
    case Verdict::memory_limit_exceeded:
      return "an allocation was refused under the limit of " + std::to_string(f.memory_limit_mib) + " MiB: " +
             r.status + " after " + q + tail;
    case Verdict::runtime_error:
      return r.status + " after " + q + tail;
    case Verdict::output_limit_exceeded:
      return "the program wrote more than " + std::to_string(d.settings().output_limit) + " bytes (after " + q + ")";
  }
  return {};
}

}  // namespace

std::string seconds_text(double s) {
  char buf[64];
  std::snprintf(buf, sizeof buf, s < 10 ? "%.3f s" : "%.1f s", s);
  return buf;
}

Report make_report(const Dialogue& d, const RunFacts& f, std::string_view hidden_kind) {
  Report r;
  r.verdict = decide(d, f.end);
  r.answer = d.answer();
  r.x = d.hidden().name(r.verdict == Verdict::wrong_answer || r.verdict == Verdict::accepted ||
                                r.verdict == Verdict::output_after_answer
                            ? r.answer
                            : std::nullopt);
  r.queries = d.queries();
  r.asked = d.asked();
  r.cpu_seconds = f.status.cpu_seconds();
  r.wall_seconds = f.wall_seconds;
  r.memory_kib = f.status.peak_rss_kib;
  r.hidden = hidden_kind;
  r.query_limit = d.settings().query_limit;
  r.time_limit = f.time_limit;
  if (r.verdict == Verdict::malformed_line || r.verdict == Verdict::output_after_answer ||
      r.verdict == Verdict::query_limit_exceeded) {
    r.line = d.line_number();
    r.bytes = escape(d.shown()) + (d.shown_truncated() ? "..." : "");
  }
  r.status = f.killed_by_judge ? "killed by the judge once the verdict was fixed" : f.status.describe();
  r.primes_left = d.hidden().candidates();
  r.detail = detail_for(r, d, f);
  return r;
}

std::string to_text(const Report& r) {
  std::string s(verdict_name(r.verdict));
  s += ": " + r.detail;
  char figures[96];
  std::snprintf(figures, sizeof figures, " [%s, cpu %s, %.1f MiB]", seconds_text(r.wall_seconds).c_str(),
                seconds_text(r.cpu_seconds).c_str(), static_cast<double>(r.memory_kib) / 1024.0);
  s += figures;
  return s;
}

std::string json_string(std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7f) {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string to_json(const Report& r) {
  auto opt = [](const auto& v) { return v ? std::to_string(*v) : std::string("null"); };
  std::string s = "{\"verdict\": " + json_string(verdict_name(r.verdict));
  s += ", \"x\": " + opt(r.x);
  s += ", \"answer\": " + opt(r.answer);
  s += ", \"queries\": " + std::to_string(r.queries);
  s += ", \"cpu_seconds\": " + fixed3(r.cpu_seconds);
  s += ", \"wall_seconds\": " + fixed3(r.wall_seconds);
  s += ", \"memory_kib\": " + std::to_string(r.memory_kib);
  s += ", \"hidden\": " + json_string(r.hidden);
  s += ", \"query_limit\": " + (r.query_limit ? std::to_string(r.query_limit) : std::string("null"));
  s += ", \"time_limit\": " + fixed3(r.time_limit);
  s += ", \"line\": " + opt(r.line);
  s += ", \"bytes\": " + (r.bytes ? json_string(*r.bytes) : std::string("null"));
  s += ", \"status\": " + json_string(r.status);
  s += ", \"primes_left\": " + opt(r.primes_left);
  s += ", \"detail\": " + json_string(r.detail) + "}";
  return s;
}

}  // namespace prime_judge
