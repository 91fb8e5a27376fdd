/*
 * Makes broken variants of valid test files, at most one for each kind of fault, with a sentence
 * saying what is wrong. take_apart splits a base file into lines of tokens by the input layout,
 * and Maker lists named functions that each alter one such parsed file, or its raw text, and
 * render the result. invalid_inputs runs each function over the parsed bases until one gives a
 * text not seen before. A function returns nullopt when the base does not offer what it needs, and
 * the next base is then tried. Without a layout a few text-level faults of the first base are all
 * that is made.
 */
#include "problem/invalid_inputs.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "problem/input_layout.h"

namespace jury {
namespace {

// Checked by least_case, which builds files from nothing; variants of a base are not measured
// against it.
constexpr std::size_t kMaxBytes = std::size_t{16} << 20;  // a larger built file is not made

// The whole token must be one decimal number that fits long long: from_chars stops at the first
// character it cannot use, so "12a" fails on the end check and "+5" at its sign. A leading zero is
// accepted here, so "07" reads as 7.
std::optional<long long> number(std::string_view s) {
  long long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// A valid test file taken apart by the layout: its lines of tokens, each token's bound, the
// line range and the single values of each case.
struct Line {
  // Kept as text, not as numbers, so that render gives back the untouched tokens exactly as they
  // were read.
  std::vector<std::string> tokens;
  std::vector<std::string> bounds;  // one per token
  // Otherwise the index of its case in Parsed::cases.
  int kase = -1;                    // -1: the count line
  // Points into the layout's own lines, so the layout must outlive the parsed file; null on the
  // count line.
  const LayoutLine* entry = nullptr;
  bool edge = false;                // a line of a tree's edges
};

struct Case {
  // Indices into Parsed::lines, `end` being one past the last line. Since one Line is stored per
  // line of the file, index + 1 is also the line number in the file.
  std::size_t first = 0, end = 0;  // its lines
  // Values from the case's single lines by bound name, for lengths and dependent ends. A word
  // standing in place of a number is not entered, so a lookup has to allow for a missing name.
  std::map<std::string, long long> singles;
};

struct Parsed {
  std::vector<Line> lines;
  std::vector<Case> cases;
  // Stays 1 when the layout has no count line: the file is then one case.
  long long count = 1;
};

// Keeps empty parts: "1  2" split by a blank gives "1", "" and "2", so a doubled blank changes the
// number of tokens. An empty string gives one empty part, not none.
std::vector<std::string> split(std::string_view s, char by) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = s.find(by, from);
    out.emplace_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return out;
    from = at + 1;
  }
}

// Walks the layout and the lines of the file in step and gives nullopt as soon as they disagree.
// Numbers are checked on the count line and on single lines; the tokens of lists and rows are just
// counted, which is why later code calls number() on them again.
std::optional<Parsed> take_apart(const InputLayout& layout, std::string_view text) {
  if (text.empty() || text.back() != '\n') return std::nullopt;
  std::vector<std::string> raw = split(text.substr(0, text.size() - 1), '\n');
  Parsed p;
  std::size_t at = 0;
  // Takes the next line of the file if it has one token per bound. `at` moves together with
  // p.lines, so it serves as an index into both. The pointer returned is good until the next call,
  // because push_back may move the lines.
  const auto next = [&](int kase, const LayoutLine* entry, std::vector<std::string> bounds) -> Line* {
    if (at >= raw.size()) return nullptr;
    Line l;
    // split would give one empty token for an empty line; a list of length 0 needs none.
    l.tokens = raw[at].empty() ? std::vector<std::string>{} : split(raw[at], ' ');
    if (l.tokens.size() != bounds.size()) return nullptr;
    l.bounds = std::move(bounds);
    l.kase = kase;
    l.entry = entry;
    ++at;
    p.lines.push_back(std::move(l));
    return &p.lines.back();
  };
  if (!layout.count.empty()) {
    const Line* l = next(-1, nullptr, {layout.count});
    const auto c = l ? number(l->tokens[0]) : std::nullopt;
    if (!c || *c < 0) return std::nullopt;
    p.count = *c;
  }
  for (long long k = 0; k < p.count; ++k) {
    Case c;
    c.first = at;
    const int kase = static_cast<int>(k);
    for (const auto& e : layout.lines) {
      if (e.kind == LayoutLine::Kind::single) {
        const Line* l = next(kase, &e, e.names);
        if (!l) return std::nullopt;
        for (std::size_t j = 0; j < e.names.size(); ++j) {
          // A token that is no number passes if the layout lists it among the line's words, and
          // then leaves no entry in singles.
          if (const auto v = number(l->tokens[j])) c.singles[e.names[j]] = *v;
          else if (std::find(e.words.begin(), e.words.end(), l->tokens[j]) == e.words.end()) return std::nullopt;
        }
        continue;
      }
      // A length without a size name is the constant c alone, so 0 stands in for the size.
      // Otherwise the size must already have been read from a single line of the same case: with n
      // = 5, k = 1 and c = -1 the tree gets 4 edge lines.
      const auto size = e.length.size.empty() ? std::optional<long long>(0) : [&]() -> std::optional<long long> {
        const auto it = c.singles.find(e.length.size);
        return it == c.singles.end() ? std::nullopt : std::optional<long long>(it->second);
      }();
      const auto n = size ? eval_length(e.length, *size) : std::nullopt;
      if (!n || *n < 0 || static_cast<unsigned long long>(*n) > raw.size()) return std::nullopt;
      if (e.kind == LayoutLine::Kind::list) {
        if (!next(kase, &e, std::vector<std::string>(static_cast<std::size_t>(*n), e.names[0]))) return std::nullopt;
      } else {
        for (long long i = 0; i < *n; ++i) {
          Line* l = next(kase, &e, e.names);
          if (!l) return std::nullopt;
          l->edge = e.tree;
        }
      }
    }
    c.end = at;
    p.cases.push_back(std::move(c));
  }
  // Lines left over after the last case mean that the file does not follow the layout.
  if (at != raw.size()) return std::nullopt;
  return p;
}

// Undoes take_apart exactly: one blank between tokens and a line feed after each line, the last
// included. Changing one token therefore changes nothing else in the text.
std::string render(const std::vector<Line>& lines) {
  std::string s;
  for (const auto& l : lines) {
    for (std::size_t j = 0; j < l.tokens.size(); ++j) {
      if (j) s += ' ';
      s += l.tokens[j];
    }
    s += '\n';
  }
  return s;
}

// One end of a bound as a number: an integer end, or the value it names in the case (or the
// file's count); nothing when open or not known.
std::optional<long long> end_value(const std::optional<BoundEnd>& end, const Case* c, const Parsed* p,
                                   const std::string& count) {
  if (!end) return std::nullopt;
  // An integer end comes first; the file's count is looked up next, as it is not among the singles
  // of a case. With `p` null, as least calls it, a reference is resolved from the singles alone.
  if (end->value) return end->value;
  if (end->ref == count && p) return p->count;
  if (!c) return std::nullopt;
  const auto it = c->singles.find(end->ref);
  if (it == c->singles.end()) return std::nullopt;
  return it->second;
}

// Holds references to the definition and its layout, and the functions it hands out capture `this`
// and references to bounds. Both the definition and the Maker must live as long as those functions
// are used, and def.input must be set.
class Maker {
 public:
  explicit Maker(const Definition& def) : def_(def), layout_(*def.input) {}

  using Kind = std::function<std::optional<InvalidInput>(const Parsed&, const std::string&)>;

  // The order here is the order of the results, and it decides which kind keeps a text that two
  // kinds would both produce, since invalid_inputs drops the later one.
  std::vector<std::pair<std::string, Kind>> kinds() const {
    std::vector<std::pair<std::string, Kind>> k;
    grammar(k);
    if (!layout_.count.empty()) counts(k);
    for (const Bound& b : def_.limits) bounds(k, b);
    lines(k);
    if (std::any_of(layout_.lines.begin(), layout_.lines.end(), [](const LayoutLine& l) { return l.tree; })) tree(k);
    return k;
  }

 private:
  static InvalidInput made(std::string kind, std::string why, std::string text) {
    return {std::move(kind), std::move(why), std::move(text)};
  }
  // The first number among the first case's items (its last line without items): where the
  // token-level grammar is broken.
  bool has_items() const {
    return std::any_of(layout_.lines.begin(), layout_.lines.end(),
                       [](const LayoutLine& l) { return l.kind != LayoutLine::Kind::single; });
  }
  // Gives the line and token index. With items in the layout single lines are passed over, so a
  // size is not hit; without items the search starts at the case's last line. Words are skipped,
  // and nullopt means that the first case holds no number there.
  std::optional<std::pair<std::size_t, std::size_t>> value_token(const Parsed& p) const {
    if (p.cases.empty() || p.cases[0].end == p.cases[0].first) return std::nullopt;
    for (std::size_t li = has_items() ? p.cases[0].first : p.cases[0].end - 1; li < p.cases[0].end; ++li) {
      if (has_items() && (!p.lines[li].entry || p.lines[li].entry->kind == LayoutLine::Kind::single)) continue;
      for (std::size_t j = 0; j < p.lines[li].tokens.size(); ++j)
        if (number(p.lines[li].tokens[j])) return std::pair{li, j};
    }
    return std::nullopt;
  }
  // Builds a function that rewrites the one token value_token finds and leaves the rest alone. The
  // captures are copies, apart from `this`, because the function runs after on_value has returned.
  Kind on_value(std::string kind, std::string why, std::function<std::string(const std::string&)> change) const {
    return [=, this](const Parsed& p, const std::string&) -> std::optional<InvalidInput> {
      const auto at = value_token(p);
      if (!at) return std::nullopt;
      auto lines = p.lines;
      std::string& tok = lines[at->first].tokens[at->second];
      tok = change(tok);
      return made(kind, why, render(lines));
    };
  }

  void grammar(std::vector<std::pair<std::string, Kind>>& k) const {
    // Wraps a change to the raw text, for faults in blanks and line ends that the tokens cannot
    // express. The changes below rely on a text that ends with a line feed, which take_apart has
    // required.
    const auto text_kind = [&](std::string kind, std::string why, std::function<std::optional<std::string>(const std::string&)> f) {
      k.emplace_back(kind, [=](const Parsed&, const std::string& text) -> std::optional<InvalidInput> {
        auto t = f(text);
        if (!t) return std::nullopt;
        return made(kind, why, std::move(*t));
      });
    };
    text_kind("empty_file", "an empty file", [](const std::string&) { return std::string(); });
    text_kind("no_final_newline", "the last line has no line feed",
              [](const std::string& t) { return t.substr(0, t.size() - 1); });
    text_kind("blank_line_at_end", "an empty line after the last one", [](const std::string& t) { return t + "\n"; });
    text_kind("trailing_blank", "a space at the end of the first line", [](const std::string& t) {
      // Found on the first try at the latest at the end of the text, so the blank goes right
      // before the first line feed.
      const auto nl = t.find('\n');
      return t.substr(0, nl) + " " + t.substr(nl);
    });
    text_kind("leading_blank", "a space before the first token", [](const std::string& t) { return std::string(" ").append(t); });
    text_kind("crlf", "lines ended by CR LF", [](const std::string& t) {
      std::string s;
      for (char c : t) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
      return s;
    });
    text_kind("double_blank", "two spaces between two tokens", [](const std::string& t) -> std::optional<std::string> {
      const auto sp = t.find(' ');
      // A file with one token on each line has no blank to double.
      if (sp == std::string::npos) return std::nullopt;
      return t.substr(0, sp) + " " + t.substr(sp);
    });
    const std::string letter = letter_word();
    // The zero goes after a minus sign: "7" becomes "07" and "-5" becomes "-05".
    k.emplace_back("leading_zero", on_value("leading_zero", "a number written with a leading zero", [](const std::string& tok) {
                     return tok.starts_with('-') ? std::string("-0").append(tok, 1) : std::string("0").append(tok);
                   }));
    // A minus sign is replaced, not kept: "-5" becomes "+5", which breaks the grammar by its sign
    // alone.
    k.emplace_back("plus_sign", on_value("plus_sign", "a number written with a plus sign", [](const std::string& tok) {
                     return std::string("+").append(tok, tok.starts_with('-') ? 1 : 0);
                   }));
    k.emplace_back("letter_for_number", on_value("letter_for_number", "a letter where a number should be",
                                                 [letter](const std::string&) { return letter; }));
    k.emplace_back("beyond_64_bits", on_value("beyond_64_bits", "a number too big for 64 bits (2^64)",
                                              [](const std::string&) { return std::string("18446744073709551616"); }));
  }
  // A letter that no line takes as a word.
  std::string letter_word() const {
    // A letter listed as a word could be valid in its place, and the file would then not be
    // broken.
    for (const char* w : {"x", "y", "z"}) {
      bool taken = false;
      for (const auto& l : layout_.lines) taken = taken || std::find(l.words.begin(), l.words.end(), w) != l.words.end();
      if (!taken) return w;
    }
    return "q";
  }

  void counts(std::vector<std::pair<std::string, Kind>>& k) const {
    const std::string t = layout_.count;
    k.emplace_back("fewer_cases_than_" + t, [t](const Parsed& p, const std::string&) -> std::optional<InvalidInput> {
      if (p.cases.empty()) return std::nullopt;
      // The lines before the last case, with the count line as it was: a count of 3 is followed by
      // two cases.
      std::vector<Line> lines(p.lines.begin(), p.lines.begin() + static_cast<std::ptrdiff_t>(p.cases.back().first));
      return made("fewer_cases_than_" + t, t + " = " + std::to_string(p.count) + " but the file holds one case less",
                  render(lines));
    });
    k.emplace_back("more_cases_than_" + t, [this, t](const Parsed& p, const std::string&) -> std::optional<InvalidInput> {
      if (p.cases.empty()) return std::nullopt;
      // The first case once more, where that keeps every sum over the file within its max.
      for (const Bound& b : def_.limits) {
        // With n of 3 and 4 the sum is 7, and repeating the first case makes it 10. That is fine
        // for a max of 10; for a max of 9 the file would break the sum as well as the count, so
        // this base is given up. Sums without an integer max are not looked at.
        if (!b.name.starts_with("sum_") || !b.max || !b.max->value) continue;
        const std::string one = b.name.substr(4);
        long long sum = 0;
        for (const auto& c : p.cases) sum += c.singles.count(one) ? c.singles.at(one) : 0;
        if (p.cases[0].singles.count(one) && sum + p.cases[0].singles.at(one) > *b.max->value) return std::nullopt;
      }
      auto lines = p.lines;
      // Appended at the end, so the cases the count covers stay as they were and the extra one
      // follows them.
      lines.insert(lines.end(), p.lines.begin() + static_cast<std::ptrdiff_t>(p.cases[0].first),
                   p.lines.begin() + static_cast<std::ptrdiff_t>(p.cases[0].end));
      return made("more_cases_than_" + t, t + " = " + std::to_string(p.count) + " but the file holds one case more",
                  render(lines));
    });
  }

  void bounds(std::vector<std::pair<std::string, Kind>>& k, const Bound& b) const {
    // A sum over the cases stands on no line of its own, so there is no token to change. It is
    // exceeded by a file built for the purpose, and only where X is a single value and the file
    // has a count.
    if (b.name.starts_with("sum_") && def_.bound(b.name.substr(4))) {
      if (!layout_.count.empty() && single(b.name.substr(4))) sum(k, b);
      return;
    }
    for (const bool below : {true, false}) {
      const std::string kind = b.name + (below ? "_below_min" : "_above_max");
      // Changes the first number of this bound in the file to one step beyond the end. The end is
      // taken in that token's own case: a value bounded by n becomes 6 where n is 5. `b` is
      // captured by reference into the definition's limits.
      k.emplace_back(kind, [this, &b, below, kind](const Parsed& p, const std::string&) -> std::optional<InvalidInput> {
        for (std::size_t li = 0; li < p.lines.size(); ++li) {
          const Line& l = p.lines[li];
          for (std::size_t j = 0; j < l.tokens.size(); ++j) {
            if (l.bounds[j] != b.name || !number(l.tokens[j])) continue;
            const Case* c = l.kase >= 0 ? &p.cases[static_cast<std::size_t>(l.kase)] : nullptr;
            const auto end = end_value(below ? b.min : b.max, c, &p, layout_.count);
            // An open or unresolved end leaves nothing to step over, and one step past the extreme
            // of long long would overflow. The first number of the bound decides; later ones are
            // not tried.
            if (!end || *end == (below ? LLONG_MIN : LLONG_MAX)) return std::nullopt;
            const long long v = below ? *end - 1 : *end + 1;
            auto lines = p.lines;
            lines[li].tokens[j] = std::to_string(v);
            const auto& side = below ? b.min : b.max;
            // An integer end is called by the bound's own name with _min or _max, a dependent end
            // by the name it refers to, so the message reads "above n_max" or "above n".
            const std::string named = side->value ? std::string(below ? b.name + "_min" : b.name + "_max") : side->ref;
            return made(kind, b.name + " = " + std::to_string(v) + (below ? " is below " : " is above ") + named,
                        render(lines));
          }
        }
        return std::nullopt;
      });
    }
  }

  // Whether `name` is a single value of a case (a size such as n).
  bool single(const std::string& name) const {
    return std::any_of(layout_.lines.begin(), layout_.lines.end(), [&](const LayoutLine& l) {
      return l.kind == LayoutLine::Kind::single && std::find(l.names.begin(), l.names.end(), name) != l.names.end();
    });
  }
  // The value of `bound` nearest to zero within its ends (dependent ends from `singles`).
  std::optional<long long> least(const std::string& bound, const std::map<std::string, long long>& singles) const {
    const Bound* b = def_.bound(bound);
    if (!b) return std::nullopt;
    Case c;
    c.singles = singles;
    const auto lo = end_value(b->min, &c, nullptr, "");
    const auto hi = end_value(b->max, &c, nullptr, "");
    // An end that is declared but cannot be resolved is a failure, not an open end; so is an empty
    // range.
    if ((b->min && !lo) || (b->max && !hi) || (lo && hi && *lo > *hi)) return std::nullopt;
    // Zero is pulled to the nearer end if it lies outside: 1..10 gives 1, -5..-2 gives -2, and
    // -3..3 stays 0.
    long long v = 0;
    if (lo && v < *lo) v = *lo;
    if (hi && v > *hi) v = *hi;
    return v;
  }
  // A case of size `n` made of the least values (a tree a star around vertex 1), appended to
  // `out`; false when the layout's values cannot be had or the text grows too large.
  bool least_case(const std::string& size, long long n, std::string& out) const {
    // Grows line by line, so that lengths and dependent ends find the values already written. The
    // size is entered first, so bounds on the same or an earlier line can refer to it too.
    std::map<std::string, long long> singles{{size, n}};
    for (const auto& e : layout_.lines) {
      if (e.kind == LayoutLine::Kind::single) {
        std::string line;
        for (const auto& name : e.names) {
          const auto v = name == size ? std::optional<long long>(n) : least(name, singles);
          if (!v) return false;
          singles[name] = *v;
          if (!line.empty()) line += ' ';
          line += std::to_string(*v);
        }
        out += line + "\n";
        continue;
      }
      // at() relies on the layout's rule that a length uses a size from an earlier line; a missing
      // name would throw.
      const auto count = eval_length(e.length, e.length.size.empty() ? 0 : singles.at(e.length.size));
      if (!count || *count < 0) return false;
      // One value per column serves all rows, since the ends depend on singles alone.
      std::vector<std::string> values;
      for (const auto& name : e.names) {
        const auto v = least(name, singles);
        if (!v) return false;
        values.push_back(std::to_string(*v));
      }
      for (long long i = 0; i < *count; ++i) {
        if (e.kind == LayoutLine::Kind::list) {
          if (i) out += ' ';
          out += values[0];
          continue;
        }
        for (std::size_t j = 0; j < values.size(); ++j) {
          if (j) out += ' ';
          // The first two columns of a tree row are its ends: row i joins 1 to i + 2. With n = 4
          // the three rows are 1 2, 1 3 and 1 4. Further columns take their least value.
          out += e.tree && j < 2 ? std::to_string(j == 0 ? 1 : i + 2) : values[j];
        }
        out += '\n';
        // `out` already holds the earlier cases, so the limit applies to the whole file and not to
        // this case.
        if (out.size() > kMaxBytes) return false;
      }
      // Written for an empty list as well, since a list of length 0 still takes up a line.
      if (e.kind == LayoutLine::Kind::list) out += '\n';
      if (out.size() > kMaxBytes) return false;
    }
    return true;
  }
  // sum_X above its max: as few cases as the max of X allows, their X adding up to one more
  // than the sum's max, each case made of least values.
  void sum(std::vector<std::pair<std::string, Kind>>& k, const Bound& b) const {
    const std::string kind = b.name + "_above_max";
    // The base plays no part: the text is built from the limits, and is the same whichever base is
    // passed.
    k.emplace_back(kind, [this, &b, kind](const Parsed&, const std::string&) -> std::optional<InvalidInput> {
      const Bound* one = def_.bound(b.name.substr(4));
      const Bound* count = def_.bound(layout_.count);
      if (!b.max || !b.max->value || !one || !one->max || !one->max->value || *one->max->value < 1 || !count ||
          *b.max->value == LLONG_MAX)
        return std::nullopt;
      const long long target = *b.max->value + 1, per = *one->max->value;
      // Rounded up. With a sum max of 10 and an X max of 4 the target is 11, and 11 / 4 gives 2
      // with a remainder, so 3 cases. Fewer cases could not reach the target without putting X
      // above its own max.
      long long cases = target / per + (target % per != 0);
      // More cases than needed just make each X smaller; more than the count's max would break a
      // second limit, so then there is no such file.
      if (count->min && count->min->value) cases = std::max(cases, *count->min->value);
      if (count->max && count->max->value && cases > *count->max->value) return std::nullopt;
      const long long low = one->min && one->min->value ? *one->min->value : LLONG_MIN;
      std::string text = std::to_string(cases) + "\n";
      for (long long i = 0; i < cases; ++i) {
        // Spreads the remainder over the first cases: 11 over 3 cases gives 4, 4 and 3, which add
        // up to the target exactly.
        const long long n = target / cases + (i < target % cases);
        // A share below the min of X would be a second fault. least_case may also fail on a value
        // or on the text's size.
        if (n < low || !least_case(one->name, n, text)) return std::nullopt;
      }
      return made(kind, "the sum of " + one->name + " is " + std::to_string(target) + ", above " + b.name + "_max",
                  std::move(text));
    });
  }

  // The first line of the first case that holds at least two of its items' values (a list, an
  // edge); without items in the layout, the case's first line.
  std::optional<std::size_t> list_line(const Parsed& p) const {
    // The two-value minimum for items means that line_too_short still leaves a value on the line.
    if (p.cases.empty() || p.cases[0].end == p.cases[0].first) return std::nullopt;
    if (!has_items()) return p.cases[0].first;
    for (std::size_t li = p.cases[0].first; li < p.cases[0].end; ++li)
      if (p.lines[li].entry && p.lines[li].entry->kind != LayoutLine::Kind::single && p.lines[li].tokens.size() >= 2)
        return li;
    return std::nullopt;
  }
  void lines(std::vector<std::pair<std::string, Kind>>& k) const {
    k.emplace_back("line_too_short", [this](const Parsed& p, const std::string&) -> std::optional<InvalidInput> {
      const auto li = list_line(p);
      if (!li || p.lines[*li].tokens.empty()) return std::nullopt;
      auto lines = p.lines;
      lines[*li].tokens.pop_back();
      return made("line_too_short", "line " + std::to_string(*li + 1) + " lacks its last value", render(lines));
    });
    k.emplace_back("line_too_long", [this](const Parsed& p, const std::string&) -> std::optional<InvalidInput> {
      const auto li = list_line(p);
      if (!li || p.lines[*li].tokens.empty()) return std::nullopt;
      auto lines = p.lines;
      // Repeats the last value, so the extra token looks like its neighbour and the fault lies in
      // the number of values.
      lines[*li].tokens.push_back(lines[*li].tokens.back());
      return made("line_too_long", "line " + std::to_string(*li + 1) + " has one value more", render(lines));
    });
    // The last case's last line left out (the file ends early), where the case has more than one.
    k.emplace_back("missing_line", [](const Parsed& p, const std::string&) -> std::optional<InvalidInput> {
      // Dropping the sole line of a case would leave out the whole case, which is what
      // fewer_cases_than_ makes.
      if (p.cases.empty() || p.cases.back().end - p.cases.back().first < 2) return std::nullopt;
      auto lines = p.lines;
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(p.cases.back().end - 1));
      return made("missing_line", "the last case lacks its last line", render(lines));
    });
    // The first case's last line twice; in a file of cases, one before another case, so that
    // the extra line is not just something after the last case (more_cases_than_T).
    k.emplace_back("extra_line", [this](const Parsed& p, const std::string&) -> std::optional<InvalidInput> {
      if (p.cases.empty() || p.cases[0].end == p.cases[0].first) return std::nullopt;
      if (!layout_.count.empty() && p.cases.size() < 2) return std::nullopt;
      auto lines = p.lines;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(p.cases[0].end), p.lines[p.cases[0].end - 1]);
      return made("extra_line", "the first case's last line twice", render(lines));
    });
  }

  // The edge lines of the first case that has at least `edges` of them.
  static std::vector<std::size_t> edges_of(const Parsed& p, std::size_t edges) {
    for (const auto& c : p.cases) {
      std::vector<std::size_t> out;
      for (std::size_t li = c.first; li < c.end; ++li)
        if (p.lines[li].edge) out.push_back(li);
      if (out.size() >= edges) return out;
    }
    return {};
  }
  void tree(std::vector<std::pair<std::string, Kind>>& k) const {
    k.emplace_back("loop", [](const Parsed& p, const std::string&) -> std::optional<InvalidInput> {
      const auto e = edges_of(p, 1);
      if (e.empty()) return std::nullopt;
      auto lines = p.lines;
      // Copies a vertex already in the file, so it stays within its range and the number of edges
      // is unchanged.
      lines[e[0]].tokens[1] = lines[e[0]].tokens[0];
      return made("loop", "an edge joins vertex " + lines[e[0]].tokens[0] + " to itself", render(lines));
    });
    k.emplace_back("repeated_edge", [](const Parsed& p, const std::string&) -> std::optional<InvalidInput> {
      // Two edges are needed so that the last is not the first itself.
      const auto e = edges_of(p, 2);
      if (e.empty()) return std::nullopt;
      auto lines = p.lines;
      auto& last = lines[e.back()].tokens;
      last[0] = p.lines[e[0]].tokens[1];
      last[1] = p.lines[e[0]].tokens[0];
      return made("repeated_edge", "the last edge repeats the first, its ends the other way round", render(lines));
    });
    // The last edge replaced by one between two neighbours of a vertex that are not joined: a
    // cycle of three, and whatever the last edge held on is cut off.
    k.emplace_back("cycle_and_forest", [](const Parsed& p, const std::string&) -> std::optional<InvalidInput> {
      // Two edges make the path and the third is the one replaced.
      const auto e = edges_of(p, 3);
      if (e.empty()) return std::nullopt;
      std::map<std::string, std::vector<std::string>> next;
      std::set<std::pair<std::string, std::string>> joined;
      // The last edge is left out, since it will be gone. For edges 1 2, 1 3 and 1 4, vertex 1 has
      // the neighbours 2 and 3; the last edge becomes 2 3, which closes the cycle 1, 2, 3 and cuts
      // off vertex 4.
      for (std::size_t i = 0; i + 1 < e.size(); ++i) {
        const auto& t = p.lines[e[i]].tokens;
        next[t[0]].push_back(t[1]);
        next[t[1]].push_back(t[0]);
        joined.insert({t[0], t[1]});
        joined.insert({t[1], t[0]});
      }
      for (const auto& [w, around] : next)
        for (std::size_t a = 0; a < around.size(); ++a)
          for (std::size_t b = a + 1; b < around.size(); ++b) {
            if (joined.count({around[a], around[b]})) continue;
            auto lines = p.lines;
            lines[e.back()].tokens[0] = around[a];
            lines[e.back()].tokens[1] = around[b];
            return made("cycle_and_forest",
                        "the last edge " + around[a] + " " + around[b] + " closes a cycle through " + w +
                            " and leaves a vertex unconnected",
                        render(lines));
          }
      // Reached when no two of the remaining edges share a vertex, as for 1 2, 3 4 and last 2 3;
      // another base may still do.
      return std::nullopt;
    });
  }

  const Definition& def_;
  const InputLayout& layout_;
};

}  // namespace

// Results follow the order of the kinds, and earlier bases are preferred. A base that does not fit
// the layout yields no variants but still counts as a valid text that must not be returned.
std::vector<InvalidInput> invalid_inputs(const Definition& def, const std::vector<std::string>& bases) {
  std::vector<InvalidInput> out;
  std::set<std::string> seen(bases.begin(), bases.end());  // a valid file is no invalid input
  // True when the candidate was kept. False, for a missing candidate or a text already known, lets
  // the loop below go on to the next base.
  const auto add = [&](std::optional<InvalidInput> c) {
    if (!c || !seen.insert(c->text).second) return false;
    out.push_back(std::move(*c));
    return true;
  };
  if (!def.input) {
    // No layout: the grammar of lines and blanks only, on the first base.
    if (bases.empty() || bases[0].empty() || bases[0].back() != '\n') return out;
    const std::string& t = bases[0];
    add(InvalidInput{"empty_file", "an empty file", ""});
    add(InvalidInput{"no_final_newline", "the last line has no line feed", t.substr(0, t.size() - 1)});
    add(InvalidInput{"blank_line_at_end", "an empty line after the last one", t + "\n"});
    add(InvalidInput{"leading_blank", "a space before the first token", std::string(" ").append(t)});
    return out;
  }
  // The text is kept beside its parsed form because some kinds change the one and some the other.
  std::vector<std::pair<std::string, Parsed>> parsed;
  for (const auto& b : bases)
    if (auto p = take_apart(*def.input, b)) parsed.emplace_back(b, std::move(*p));
  // Made after the check above, as its constructor dereferences def.input, and kept alive through
  // the loop that calls its functions.
  const Maker maker(def);
  for (const auto& [name, kind] : maker.kinds())
    for (const auto& [text, p] : parsed)
      if (add(kind(p, text))) break;
  return out;
}

}  // namespace jury
