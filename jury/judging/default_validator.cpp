// The default output validator: its options read from an argument list, and the comparison.
#include "judging/default_validator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace jury {

namespace {

// Compares a program's output with the expected answer token by token, under options parsed from
// an argument list. Parsing throws at the first argument it cannot accept and leaves tolerances
// that were not given unset. The comparison walks both texts in step through two Tokens cursors,
// each with its own position, line and last gap, and returns the first difference as a message, or
// nullopt when there is none.
bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// [+-]?(D+(.D*)?|.D+)([eE][+-]?D+)?
bool is_decimal(std::string_view s) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && digit(s[i])) ++i;
    return i - from;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Digits on both sides of the point are summed, so "5." and ".5" pass while "." and "+" fail the
  // zero check.
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  // Leftover characters refuse the token: "1.5x" and "0x10" are not decimals.
  return i == s.size();
}

// The value of a decimal token (is_decimal); beyond the range of a double, infinity or zero.
double decimal_value(std::string_view s) {
  // from_chars takes a leading minus but no plus, so the plus is cut off first.
  const std::string_view unsigned_part = s.starts_with('+') ? s.substr(1) : s;
  double v = 0;
  const auto [end, ec] = std::from_chars(unsigned_part.data(), unsigned_part.data() + unsigned_part.size(), v);
  if (ec == std::errc() && end == unsigned_part.data() + unsigned_part.size()) return v;
  return std::strtod(std::string(s).c_str(), nullptr);  // out of range: strtod says which way
}

std::string number_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// A token as a message shows it: printable, at most 40 bytes, quoted.
std::string shown(std::string_view t) {
  std::string s = "\"";
  // Without the cast, bytes from 0x80 up (UTF-8 text) would be negative where char is signed and
  // all turn into '?'.
  for (char c : t.substr(0, 40)) s += static_cast<unsigned char>(c) < 0x20 || c == '"' ? '?' : c;
  if (t.size() > 40) s += "...";
  return s + "\"";
}

// Whitespace as a message shows it: "\n", "\t", " ", quoted.
std::string shown_space(std::string_view w) {
  std::string s = "\"";
  for (char c : w.substr(0, 20)) {
    if (c == '\n') s += "\\n";
    else if (c == '\t') s += "\\t";
    else if (c == '\r') s += "\\r";
    else if (c == ' ') s += ' ';
    else s += '?';
  }
  if (w.size() > 20) s += "...";
  return s + "\"";
}

bool same_letters(std::string_view a, std::string_view b, bool case_sensitive) {
  if (case_sensitive) return a == b;
  // Folds ASCII letters only, whatever the locale; other bytes must match exactly.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The sizes are compared first because this form of std::equal reads as many bytes from b as a
  // holds.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The tokens of a text with the whitespace before each, and the line each is on.
struct Tokens {
  // A view of the caller's text, which must outlive the cursor and the tokens taken from it.
  std::string_view s;
  std::size_t at = 0;
  // next() stops right after a token, before the newline that may follow, so this is still the
  // line of the token just returned.
  long line = 1;
  std::string_view gap = {};  // the whitespace before the token next() returned
  // The next token, or an empty view at the end (gap is then the trailing whitespace).
  std::string_view next() {
    const std::size_t space_from = at;
    while (at < s.size() && space(s[at])) {
      if (s[at] == '\n') ++line;
      ++at;
    }
    gap = s.substr(space_from, at - space_from);
    const std::size_t from = at;
    while (at < s.size() && !space(s[at])) ++at;
    return s.substr(from, at - from);
  }
};

}  // namespace

// The index in each error is that of the offending argument, or args.size() when a value is
// missing at the end.
DefaultValidatorOptions parse_default_validator_args(std::span<const std::string> args) {
  DefaultValidatorOptions o;
  bool seen_case = false, seen_space = false, seen_tolerance = false, seen_abs = false, seen_rel = false;
  const auto once = [&](bool& seen, const std::string& flag, std::size_t i) {
    if (seen) throw DefaultValidatorArgsError(flag + " is given twice", i);
    seen = true;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "case_sensitive") {
      once(seen_case, a, i);
      o.case_sensitive = true;
    } else if (a == "space_change_sensitive") {
      once(seen_space, a, i);
      o.space_change_sensitive = true;
    } else if (a == "float_tolerance" || a == "float_absolute_tolerance" || a == "float_relative_tolerance") {
      once(a == "float_tolerance" ? seen_tolerance : a == "float_absolute_tolerance" ? seen_abs : seen_rel, a, i);
      // Checked after once() has set the flag, so the clash is found whichever of the two options
      // comes first.
      if (seen_tolerance && (seen_abs || seen_rel))
        throw DefaultValidatorArgsError("float_tolerance sets both tolerances: it does not go with " +
                                            std::string(seen_abs ? "float_absolute_tolerance" : "float_relative_tolerance"),
                                        i);
      if (i + 1 == args.size()) throw DefaultValidatorArgsError(a + " needs a value (" + a + " E)", args.size());
      // Steps onto the value so the loop does not read it as an option; errors from here on point
      // at the value.
      const std::string& e = args[++i];
      if (!is_decimal(e)) throw DefaultValidatorArgsError(a + ": '" + e + "' is not a number", i);
      const double v = decimal_value(e);
      // Refuses negative values and overflow: "1e999" becomes infinity. "-0" passes, as it
      // compares equal to 0.
      if (!(v >= 0) || std::isinf(v)) throw DefaultValidatorArgsError(a + ": " + e + " is not a finite number >= 0", i);
      // float_tolerance passes both tests and sets both bounds; each of the other two options sets
      // just its own.
      if (a != "float_relative_tolerance") o.float_absolute = v;
      if (a != "float_absolute_tolerance") o.float_relative = v;
    } else {
      throw DefaultValidatorArgsError(
          "'" + a + "' is not an option of the default output validator (case_sensitive, space_change_sensitive, "
                    "float_tolerance E, float_absolute_tolerance E, float_relative_tolerance E)",
          i);
    }
  }
  return o;
}

std::optional<std::string> default_validator_difference(std::string_view output, std::string_view answer,
                                                        const DefaultValidatorOptions& o) {
  Tokens out{output}, ans{answer};
  const auto where = [&](const std::string& what) {
    if (out.line == ans.line) return "line " + std::to_string(out.line) + ": " + what;
    return "line " + std::to_string(out.line) + ": " + what + " (answer line " + std::to_string(ans.line) + ")";
  };
  for (;;) {
    const std::string_view t = out.next(), a = ans.next();
    // next() returns an empty view only at the end of its text, so empty means exhausted in the
    // checks below.
    if (t.empty() && a.empty()) {
      // Output "42" against answer "42\n" differs here, by the gaps "" and "\n"; without the
      // option trailing whitespace is ignored.
      if (o.space_change_sensitive && out.gap != ans.gap)
        return "line " + std::to_string(out.line) + ": the output ends with " + shown_space(out.gap) +
               ", the answer with " + shown_space(ans.gap);
      return std::nullopt;
    }
    if (t.empty())
      return "the output ends too early: expected " + shown(a) + " (answer line " + std::to_string(ans.line) + ")";
    if (a.empty()) return "line " + std::to_string(out.line) + ": " + shown(t) + " after the last expected token";
    if (o.space_change_sensitive && out.gap != ans.gap)
      return where("the space before " + shown(t) + " is " + shown_space(out.gap) + ", the answer's " +
                   shown_space(ans.gap));
    // The answer's token decides: with a tolerance set, "1e3" matches "1000" by value, while a
    // word in the answer is compared as text even if the output has a number there.
    if (o.floats() && is_decimal(a)) {
      if (!is_decimal(t)) return where("got " + shown(t) + ", expected the number " + shown(a));
      const double s = decimal_value(t), v = decimal_value(a);
      const double diff = std::fabs(s - v);
      // Meeting either bound is enough: for answer 1000 and output 1000.5, absolute 0.000001 fails
      // but relative 0.001 allows 1. The equality test is needed for two equal infinities, whose
      // difference is NaN and fails both bounds.
      const bool within = s == v || (o.float_absolute && diff <= *o.float_absolute) ||
                          (o.float_relative && diff <= *o.float_relative * std::fabs(v));
      if (!within) {
        std::string bounds;
        if (o.float_absolute) bounds += "absolute " + number_text(*o.float_absolute);
        if (o.float_relative)
          bounds += (bounds.empty() ? "" : ", ") + std::string("relative ") + number_text(*o.float_relative) + " (" +
                    number_text(*o.float_relative * std::fabs(v)) + " here)";
        return where("got " + shown(t) + ", expected " + shown(a) + ": off by " + number_text(diff) +
                     ", beyond the tolerance (" + bounds + ")");
      }
      continue;
    }
    if (!same_letters(t, a, o.case_sensitive)) return where("got " + shown(t) + ", expected " + shown(a));
  }
}

}  // namespace jury
