/*
 * Checks a YAML description of how a test's lines are laid out, then uses the resulting layout to
 * turn test text into structured cases and back. Reader walks the description in order, because
 * what a line may name depends on the single values and the length met before it. Format derives
 * from the layout the name of the size, the columns of an item and the runs of fixed values. parse
 * and print then walk the same lines in the same order, so a case's values need no names. The size
 * is not kept in a case: size_of works it back from the number of items, so a case whose items
 * were removed still prints a matching size.
 */
#include "problem/input_layout.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <stdexcept>

namespace jury {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The whole string has to be one number: "12a", " 5" and "+5" give nullopt, and so does a value
// too large for long long. "-5" is accepted, so callers that want no sign must check for it
// themselves.
std::optional<long long> to_integer(std::string_view s) {
  long long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// "n", "2n", "2*n", "n - 1", "2 * n + 1", "3": k * NAME + c. nullopt when it is none of those.
std::optional<LayoutLength> parse_length(const std::string& text) {
  LayoutLength l;
  // The spelling is kept for messages, while same_length ignores it: "2n" and "2 * n" are the same
  // length.
  l.text = text;
  std::string s;
  for (char ch : text)
    if (ch != ' ') s += ch;
  if (s.empty()) return std::nullopt;
  if (const auto c = to_integer(s)) {
    if (*c < 0) return std::nullopt;
    l.c = *c;
    return l;
  }
  // For "2n+1" the digits give k = 2, the name is n and the rest gives c = 1. A bare "n" keeps k =
  // 1, and "0n" is refused.
  std::size_t i = 0;
  while (i < s.size() && is_digit(s[i])) ++i;
  l.k = 1;
  if (i > 0) {
    const auto k = to_integer(std::string_view(s).substr(0, i));
    if (!k || *k < 1) return std::nullopt;
    l.k = *k;
    if (i < s.size() && s[i] == '*') ++i;
  }
  // Digits may follow the first character of a name but not start it, so "2a1" reads as k = 2 and
  // name a1. An upper-case letter cannot be part of a name.
  const std::size_t name_at = i;
  while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || s[i] == '_' || (i > name_at && is_digit(s[i])))) ++i;
  if (i == name_at) return std::nullopt;
  l.size = s.substr(name_at, i - name_at);
  if (i == s.size()) return l;
  if (s[i] != '+' && s[i] != '-') return std::nullopt;
  const std::string_view rest = std::string_view(s).substr(i + 1);
  // to_integer would accept a sign of its own, so without the digit check "n--1" would pass as n +
  // 1.
  if (rest.empty() || !std::all_of(rest.begin(), rest.end(), is_digit)) return std::nullopt;
  const auto c = to_integer(rest);
  if (!c) return std::nullopt;
  // i still points at the sign here. The digits gave a value of at least 0, so negating it cannot
  // overflow.
  l.c = s[i] == '-' ? -*c : *c;
  return l;
}

constexpr long long kMostFixed = 1'000'000;  // values of a list or lines of a fixed count

bool same_length(const LayoutLength& a, const LayoutLength& b) { return a.k == b.k && a.c == b.c && a.size == b.size; }

// Reads one layout per object: count_, singles_ and items_ gather what earlier lines declared and
// are not reset. The limits and the fail callback are held by reference and must outlive the
// reader.
class Reader {
 public:
  Reader(const std::vector<Bound>& limits, const LayoutFault& fail) : limits_(limits), fail_(fail) {}

  InputLayout read(const YAML::Node& node) {
    if (!node.IsMap()) die(node, "input", "is not a map with count and case");
    // A lookup by key yields a single entry, so a repeated key shows up only by walking the pairs.
    std::set<std::string> seen;
    for (const auto& kv : node) {
      const std::string k = key_text(kv.first, "input");
      if (k != "count" && k != "case") die(kv.first, "input." + k, "unknown key (count, case)");
      if (!seen.insert(k).second) die(kv.first, "input." + k, "given twice");
    }
    InputLayout out;
    // The count is optional. Without it out.count stays empty, and Format takes the text to be
    // exactly one case.
    if (const YAML::Node count = node["count"]) {
      out.count = scalar(count, "input.count");
      if (!bound(out.count)) die(count, "input.count", "'" + out.count + "' is not a bound");
    }
    const YAML::Node lines = node["case"];
    if (!lines) die(node, "input.case", "missing");
    if (!lines.IsSequence() || lines.size() == 0) die(lines, "input.case", "is not a list of lines");
    // Must be set before the lines are read: value_name refuses the count as a value of a line,
    // yet accepts it as the end of another value's bound.
    count_ = out.count;
    for (std::size_t i = 0; i < lines.size(); ++i)
      out.lines.push_back(line(lines[i], "input.case[" + std::to_string(i + 1) + "]"));
    // A case of no values would let a count of a few digits stand for any number of cases.
    if (std::none_of(out.lines.begin(), out.lines.end(), [](const LayoutLine& l) {
          // A named length passes whatever its value turns out to be, since length() has already
          // required that name to be a single value on an earlier line, and that value is itself
          // part of the case.
          return l.kind == LayoutLine::Kind::single || !l.length.size.empty() || l.length.c > 0;
        }))
      die(lines, "input.case", "holds no value (its lists and lines all have length 0)");
    return out;
  }

 private:
  [[noreturn]] void die(const YAML::Node& at, const std::string& key, const std::string& why) const {
    fail_(at, key, why);
    throw std::logic_error(key + ": " + why);  // fail_ throws; this only tells the compiler
  }
  // The result points into the caller's limits; null means that no bound has this name.
  const Bound* bound(const std::string& name) const {
    for (const auto& b : limits_)
      if (b.name == name) return &b;
    return nullptr;
  }
  // A map's key: a single value (YAML also allows a list or a map as a key).
  std::string key_text(const YAML::Node& k, const std::string& path) const {
    if (!k.IsScalar()) die(k, path, "a key that is not a single value");
    return k.Scalar();
  }
  std::string scalar(const YAML::Node& n, const std::string& key) const {
    if (!n.IsScalar() || n.Scalar().empty()) die(n, key, "is not a single name");
    return n.Scalar();
  }
  void keys(const YAML::Node& map, const std::string& key, std::initializer_list<std::string_view> known) const {
    std::set<std::string> seen;
    for (const auto& kv : map) {
      const std::string k = key_text(kv.first, key);
      if (std::find(known.begin(), known.end(), k) == known.end()) die(kv.first, key + "." + k, "unknown key");
      if (!seen.insert(k).second) die(kv.first, key + "." + k, "given twice");
    }
  }
  // A value's bound: a bound of the limits, not the count and not a sum over the file, whose
  // dependent ends name values that come before it in the case.
  std::string value_name(const YAML::Node& n, const std::string& key) const {
    const std::string name = scalar(n, key);
    const Bound* b = bound(name);
    if (!b) die(n, key, "'" + name + "' is not a bound");
    if (name == count_) die(n, key, "'" + name + "' is the count of cases, on the first line of the file");
    // The prefix alone does not make a sum: sum_n is refused when n is a bound, but is an ordinary
    // name when it is not.
    if (name.starts_with("sum_") && bound(name.substr(4)))
      die(n, key, "'" + name + "' is a sum over the file, not a value of a line");
    // An end with a fixed value passes. One that refers to a name needs that name on an earlier
    // line, not merely earlier on the same line, because add_singles runs after a line's names are
    // all checked. With m at most n, [n, m] is refused, while [n] followed by [m] is accepted.
    for (const auto* end : {&b->min, &b->max})
      if (*end && !(*end)->value && !singles_.count((*end)->ref) && (*end)->ref != count_)
        die(n, key, "'" + name + "' is bounded by " + (*end)->ref + ", which is not a value on an earlier line of the case");
    return name;
  }
  std::vector<std::string> names(const YAML::Node& list, const std::string& key) const {
    if (!list.IsSequence() || list.size() == 0) die(list, key, "is not a list of bound names");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.size(); ++i) out.push_back(value_name(list[i], key));
    return out;
  }
  LayoutLength length(const YAML::Node& n, const std::string& key) {
    // A node that is not a scalar becomes empty text, which parse_length refuses, so both mistakes
    // end in the same message.
    const std::string text = n.IsScalar() ? n.Scalar() : std::string();
    const auto l = parse_length(text);
    if (!l) die(n, key, "'" + text + "' is not a length k*NAME + c (n, 2n, n - 1) or a count");
    // A fixed count is written out whole where a file is made from the layout (the invalid
    // inputs' least file): no test file holds more values than this.
    if (l->size.empty() && l->c > kMostFixed)
      die(n, key, "'" + text + "' is more values than a test file holds (at most " + std::to_string(kMostFixed) + ")");
    if (!l->size.empty()) {
      // The size has to come first because parse needs it to know how many values to take for this
      // line.
      if (!singles_.count(l->size))
        die(n, key, "'" + l->size + "' is not a value on an earlier line of the case");
      if (items_ && !same_length(*items_, *l))
        die(n, key, "'" + text + "' differs from the length " + items_->text +
                        " before it: the lists and lines of a case have one length, their values form its items");
      // The first named length sets the case's length and later ones must equal it: "n" followed
      // by "n - 1" fails. Fixed counts do not take part.
      items_ = *l;
    }
    return *l;
  }

  // A plain sequence is the short form of a map with "line" and no words. In the map forms keys()
  // gets the set for the form found, so "length" beside "lines" is an unknown key.
  LayoutLine line(const YAML::Node& n, const std::string& key) {
    LayoutLine out;
    // yaml-cpp counts lines from 0.
    out.yaml_line = n.Mark().line + 1;
    if (n.IsSequence()) {
      out.names = names(n, key);
      add_singles(out.names, n, key);
      return out;
    }
    if (!n.IsMap()) die(n, key, "is not a list of names or a map with line, values or lines");
    const int forms = (n["line"] ? 1 : 0) + (n["values"] ? 1 : 0) + (n["lines"] ? 1 : 0);
    if (forms != 1) die(n, key, "needs exactly one of line, values and lines");
    if (n["line"]) {
      keys(n, key, {"line", "words"});
      out.names = names(n["line"], key + ".line");
      if (const YAML::Node w = n["words"]) {
        if (!w.IsSequence() || w.size() == 0) die(w, key + ".words", "is not a list of words");
        for (std::size_t i = 0; i < w.size(); ++i) {
          const std::string word = scalar(w[i], key + ".words");
          // A leading sign or digit is enough to refuse a word, so "-x" and "3rd" fail although
          // neither is a number. front() is valid because scalar() refuses empty text.
          if (word.find_first_of(" \t\r\n") != std::string::npos || to_integer(word) || word.front() == '-' ||
              word.front() == '+' || is_digit(word.front()))
            die(w[i], key + ".words", "'" + word + "' is not a word (no blank, not a number)");
          out.words.push_back(word);
        }
      }
      add_singles(out.names, n["line"], key + ".line");
    } else if (n["values"]) {
      keys(n, key, {"values", "length"});
      out.kind = LayoutLine::Kind::list;
      // A list has exactly one name, which Format::print relies on when it writes one value per
      // position. The name is not added to singles_, so it cannot serve as a length.
      out.names = {value_name(n["values"], key + ".values")};
      if (!n["length"]) die(n, key + ".length", "missing");
      out.length = length(n["length"], key + ".length");
    } else {
      keys(n, key, {"lines", "each", "graph"});
      out.kind = LayoutLine::Kind::lines;
      if (!n["each"]) die(n, key + ".each", "missing");
      out.length = length(n["lines"], key + ".lines");
      out.names = names(n["each"], key + ".each");
      if (const YAML::Node g = n["graph"]) {
        const std::string kind = scalar(g, key + ".graph");
        if (kind != "tree") die(g, key + ".graph", "'" + kind + "' is not a graph kind (tree)");
        out.tree = true;
        // The first two names are the edge's ends, which Format marks as vertex columns; further
        // names are ordinary values of the edge. "n - 1" passes as the length, while "n" and "2n -
        // 1" do not.
        if (out.names.size() < 2) die(n["each"], key + ".each", "an edge needs its two vertices first");
        if (out.length.size.empty() || out.length.k != 1 || out.length.c != -1)
          die(n["lines"], key + ".lines", "a tree on SIZE vertices has SIZE - 1 edges, not " + out.length.text);
      }
    }
    return out;
  }
  // Call it after names() has checked the line, or values of the same line would count as earlier
  // ones. It catches repeats within the line as well as across lines.
  void add_singles(const std::vector<std::string>& names, const YAML::Node& at, const std::string& key) {
    for (const auto& name : names)
      if (!singles_.insert(name).second) die(at, key, "'" + name + "' is given twice in a case");
  }

  const std::vector<Bound>& limits_;
  const LayoutFault& fail_;
  // Empty when the layout has no count.
  std::string count_;
  std::set<std::string> singles_;      // the single values of the lines read so far
  std::optional<LayoutLength> items_;  // the case's length, once a list or lines gave it
};

// No values give a bare newline, so a list of length 0 still takes up a line.
std::string line_of(const std::vector<long long>& values) {
  std::string s;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) s += ' ';
    s += std::to_string(values[i]);
  }
  return s + '\n';
}

}  // namespace

// fail is expected to throw. If it returns, Reader throws std::logic_error instead, so no partly
// checked layout comes back.
InputLayout read_input_layout(const YAML::Node& node, const std::vector<Bound>& limits, const LayoutFault& fail) {
  return Reader(limits, fail).read(node);
}

// Only spaces and newlines separate tokens; a tab or carriage return stays inside a token and
// makes the whole text fail. Where the line breaks fall is lost here, so parse does not check it.
std::optional<std::vector<long long>> integer_tokens(std::string_view text) {
  std::vector<long long> out;
  std::size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\n'; };
  while (i < text.size()) {
    if (blank(text[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && !blank(text[j])) ++j;
    const auto v = to_integer(text.substr(i, j - i));
    if (!v) return std::nullopt;
    out.push_back(*v);
    i = j;
  }
  return out;
}

// 2n + 1 with size 3 gives 7. Overflow gives nullopt, but a negative result is returned as it is
// (n - 1 with size 0 gives -1), so the caller has to test for it.
std::optional<long long> eval_length(const LayoutLength& l, long long size) {
  if (l.size.empty()) return l.c;
  long long v = 0;
  if (__builtin_mul_overflow(l.k, size, &v) || __builtin_add_overflow(v, l.c, &v)) return std::nullopt;
  return v;
}

// value() throws when the definition has no input; format_for tests for that first.
Format::Format(const Definition& def) : layout_(def.input.value()) {
  // Tells whether a bound's upper end is the size itself. It reads size_, so it may be called only
  // after the first loop has set it.
  const auto cap = [&](const std::string& bound) {
    const Bound* b = def.bound(bound);
    return b && b->max && !b->max->value && b->max->ref == size_;
  };
  // A pass of its own, because the line holding the size comes before the lines that use it, and
  // the second pass must already know which name to leave out. Reader allows one named length per
  // case, so which line sets it makes no difference.
  for (const auto& l : layout_.lines)
    if (l.kind != LayoutLine::Kind::single && !l.length.size.empty()) {
      size_ = l.length.size;
      length_ = l.length;
      step_ = static_cast<std::size_t>(l.length.k);
    }
  for (const auto& l : layout_.lines) {
    const bool sized = l.kind != LayoutLine::Kind::single && !l.length.size.empty();
    if (l.kind == LayoutLine::Kind::single) {
      // Runs follow the order in which parse fills a case's fixed values. The size is left out, as
      // parse does not store it there; a line holding nothing else gives no run.
      FixedRun run;
      for (const auto& name : l.names)
        if (name != size_) run.names.push_back(name);
      if (!run.names.empty()) fixed_runs_.push_back(std::move(run));
    } else if (!sized) {
      if (l.length.c > 0) fixed_runs_.push_back({l.names, static_cast<unsigned long long>(l.length.c)});
    } else {
      // Sized lines add their names side by side: a list a and then lines of x and y, all of
      // length n, make items {a, x, y}. A vertex column is not marked capped, since tidy renumbers
      // it instead.
      for (std::size_t j = 0; j < l.names.size(); ++j)
        columns_.push_back({l.names[j], l.tree && j < 2, !(l.tree && j < 2) && cap(l.names[j])});
    }
  }
}

// Returns nullopt unless the values fit the layout exactly, with none missing and none left over.
// The ranges of the bounds are not checked here.
std::optional<TestFile> Format::parse(std::string_view text) const {
  const auto v = integer_tokens(text);
  if (!v) return std::nullopt;
  std::size_t at = 0;
  const auto left = [&] { return v->size() - at; };
  long long cases = 1;
  if (!layout_.count.empty()) {
    if (v->empty() || (*v)[0] < 0) return std::nullopt;
    cases = (*v)[at++];
    // Every case holds a value: more cases than values left cannot be there.
    if (static_cast<unsigned long long>(cases) > left()) return std::nullopt;
  }
  TestFile f;
  for (long long k = 0; k < cases; ++k) {
    TestCase tc;
    std::optional<long long> size;
    bool sized_items = false;
    for (const auto& l : layout_.lines) {
      if (l.kind == LayoutLine::Kind::single) {
        if (left() < l.names.size()) return std::nullopt;
        for (const auto& name : l.names) {
          const long long x = (*v)[at++];
          if (name == size_) size = x;
          else tc.fixed.push_back(x);
        }
        continue;
      }
      const bool sized = !l.length.size.empty();
      // The size is read from the text, so a negative one is possible and is refused before it is
      // used.
      if (sized && (!size || *size < 0)) return std::nullopt;
      const auto count = eval_length(l.length, sized ? *size : 0);
      if (!count || *count < 0) return std::nullopt;
      const auto n = static_cast<unsigned long long>(*count);
      // Dividing avoids the overflow that n * names could have, and it limits n before the items
      // are allocated: with 10 values left and 3 names, n may be at most 3.
      if (n > left() / l.names.size()) return std::nullopt;
      if (!sized) {
        for (unsigned long long i = 0; i < n * l.names.size(); ++i) tc.fixed.push_back((*v)[at++]);
        continue;
      }
      // The first sized line creates the items and later ones append to them. All have the same
      // length, so n agrees with the number of items.
      if (!sized_items) tc.items.assign(n, {}), sized_items = true;
      const std::size_t per = l.names.size();
      if (l.kind == LayoutLine::Kind::list) {
        for (auto& item : tc.items) item.push_back((*v)[at++]);
      } else {
        for (auto& item : tc.items)
          for (std::size_t j = 0; j < per; ++j) item.push_back((*v)[at++]);
      }
    }
    f.cases.push_back(std::move(tc));
  }
  if (at != v->size()) return std::nullopt;
  return f;
}

// Inverts k * size + c: for 2n + 1, 7 items give (7 - 1) / 2 = 3, while 6 items leave a remainder
// and give nullopt. It also gives nullopt when the layout has no size.
std::optional<long long> Format::size_of(const TestCase& c) const {
  if (size_.empty()) return std::nullopt;
  const auto m = static_cast<long long>(c.items.size());
  const long long rest = m - length_.c;
  if (rest < 0 || rest % length_.k != 0) return std::nullopt;
  return rest / length_.k;
}

// Gives nullopt for a case that does not fit the layout: a number of items no size explains, an
// item with the wrong number of columns, too few or too many fixed values, or several cases
// without a count.
std::optional<std::string> Format::print(const TestFile& f) const {
  std::string s;
  if (!layout_.count.empty()) s = std::to_string(f.cases.size()) + '\n';
  else if (f.cases.size() != 1) return std::nullopt;
  for (const auto& c : f.cases) {
    const auto size = size_of(c);
    if (!size_.empty() && !size) return std::nullopt;
    for (const auto& item : c.items)
      if (item.size() != columns_.size()) return std::nullopt;
    // Both cursors start again for each case: fixed steps through c.fixed, and column is where the
    // current sized line's values begin within an item.
    std::size_t fixed = 0, column = 0;
    const auto next_fixed = [&]() -> std::optional<long long> {
      if (fixed >= c.fixed.size()) return std::nullopt;
      return c.fixed[fixed++];
    };
    for (const auto& l : layout_.lines) {
      std::vector<long long> line;
      if (l.kind == LayoutLine::Kind::single) {
        for (const auto& name : l.names) {
          // The size comes from the items, not from stored values, and so does not advance the
          // fixed cursor.
          const auto x = name == size_ ? size : next_fixed();
          if (!x) return std::nullopt;
          line.push_back(*x);
        }
        s += line_of(line);
        continue;
      }
      const std::size_t per = l.names.size();
      if (l.length.size.empty()) {
        for (long long i = 0; i < l.length.c; ++i) {
          line.clear();
          for (std::size_t j = 0; j < per; ++j) {
            const auto x = next_fixed();
            if (!x) return std::nullopt;
            line.push_back(*x);
          }
          if (l.kind == LayoutLine::Kind::lines) {
            s += line_of(line);
          } else {
            if (i) s += ' ';
            s += std::to_string(line[0]);
          }
        }
        // A list of length 0 still ends its line, whereas a fixed count of 0 lines writes nothing.
        if (l.kind == LayoutLine::Kind::list) s += '\n';
        continue;
      }
      if (l.kind == LayoutLine::Kind::list) {
        for (const auto& item : c.items) line.push_back(item[column]);
        s += line_of(line);
      } else {
        for (const auto& item : c.items) s += line_of(std::vector<long long>(item.begin() + static_cast<std::ptrdiff_t>(column),
                                                                           item.begin() + static_cast<std::ptrdiff_t>(column + per)));
      }
      column += per;
    }
    // Fixed values left over mean that the case was not built for this layout.
    if (fixed != c.fixed.size()) return std::nullopt;
  }
  return s;
}

// Makes a case consistent again after items are removed. Vertices are renumbered from 1 in
// increasing order of their old numbers, with one map for both ends: edges (2,5) and (5,9) become
// (1,2) and (2,3). Capped values above the size are lowered to it, so with size 3 a 5 becomes 3.
void Format::tidy(TestCase& c) const {
  std::map<long long, long long> number;
  for (const auto& item : c.items)
    for (std::size_t j = 0; j < item.size() && j < columns_.size(); ++j)
      if (columns_[j].vertex) number.emplace(item[j], 0);
  long long next = 1;
  for (auto& [old, fresh] : number) fresh = next++;
  // The number of items does not change here, so the size can be taken once for the whole case.
  const auto size = size_of(c);
  for (auto& item : c.items)
    for (std::size_t j = 0; j < item.size() && j < columns_.size(); ++j) {
      if (columns_[j].vertex) item[j] = number[item[j]];
      else if (columns_[j].capped && size) item[j] = std::min(item[j], *size);
    }
}

std::vector<long long> Format::values(const TestCase& c, std::string_view bound) const {
  // The size is in neither the fixed values nor the columns, so it is answered separately, and is
  // empty when the number of items fits no size.
  if (!size_.empty() && bound == size_) {
    const auto size = size_of(c);
    return size ? std::vector<long long>{*size} : std::vector<long long>{};
  }
  std::vector<long long> out;
  std::size_t i = 0;  // the fixed value's index: the runs' names in turn, each run `times` over
  for (const auto& run : fixed_runs_)
    for (unsigned long long t = 0; t < run.times && i < c.fixed.size(); ++t)
      for (std::size_t j = 0; j < run.names.size() && i < c.fixed.size(); ++j, ++i)
        if (run.names[j] == bound) out.push_back(c.fixed[i]);
  for (const auto& item : c.items)
    for (std::size_t j = 0; j < item.size() && j < columns_.size(); ++j)
      if (columns_[j].bound == bound) out.push_back(item[j]);
  return out;
}

// Null means that the definition describes no input, so callers must test the result before using
// it.
std::unique_ptr<Format> format_for(const Definition& def) {
  if (!def.input) return nullptr;
  return std::make_unique<Format>(def);
}

}  // namespace jury
