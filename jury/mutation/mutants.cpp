/*
 * Turns C++ source text into a list of single-edit mutants, working from tokens and bracket
 * matching instead of a parse tree. The class below first builds tables that run parallel to the
 * token list: matching brackets, template angle brackets and tokens to leave alone. Two passes
 * then append to one shared list. One looks at each token for operator, constant and type swaps;
 * the other descends from declarations into function bodies for conditions, loop bounds and whole
 * statements. The list is sorted by position at the end. A mutant holds byte offsets and a
 * replacement, so it can only be applied to the same text it was made from.
 */
#include "mutation/mutants.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>

#include "mutation/cpp_tokens.h"

namespace jury {
namespace {

// The order of the rows matters: operator_rank() uses it to sort mutants that begin at the same
// byte. The names must match the strings given to add() and add_token().
constexpr MutationOperator kOperators[] = {
    {"narrow64", "a 64-bit integer type narrowed to 32 bits: long long, long to int; int64_t, uint64_t to int32_t, uint32_t"},
    {"lt_to_le", "a comparison < becomes <="},
    {"le_to_lt", "a comparison <= becomes <"},
    {"gt_to_ge", "a comparison > becomes >="},
    {"ge_to_gt", "a comparison >= becomes >"},
    {"eq_to_ne", "a comparison == becomes !="},
    {"ne_to_eq", "a comparison != becomes =="},
    {"const_plus1", "an integer constant plus one (5 becomes 6)"},
    {"const_minus1", "an integer constant minus one (5 becomes 4, 0 becomes (-1))"},
    {"bound_plus1", "the bound of a for or while comparison plus one (i < n becomes i < n + 1)"},
    {"bound_minus1", "the bound of a for or while comparison minus one (i < n becomes i < n - 1)"},
    {"plus_to_minus", "a binary + becomes - (not ++, +=, a sign)"},
    {"minus_to_plus", "a binary - becomes + (not --, -=, ->, a sign, an exponent's sign)"},
    {"and_to_or", "a logical && becomes ||"},
    {"or_to_and", "a logical || becomes &&"},
    {"negate_if", "an if's condition negated: if (c) becomes if (!(c))"},
    {"negate_while", "a while's condition negated (of do ... while too): while (c) becomes while (!(c))"},
    {"remove_stmt", "one expression statement of a function body removed (a ; is left)"},
};

// An unknown name gets the table's size, so it sorts after every known operator.
std::size_t operator_rank(std::string_view op) {
  for (std::size_t i = 0; i < std::size(kOperators); ++i)
    if (kOperators[i].name == op) return i;
  return std::size(kOperators);
}

// Stands for "no such token" in match_ and closer_, and in the results of head_paren(). Test for
// it before using such a value as an index.
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// is_name() takes any identifier missing here for a name, and so for a possible operand or type.
// The words and, or and not are listed so that they never pass as operands.
const std::set<std::string_view>& keywords() {
  static const std::set<std::string_view> k{
      "alignas",   "alignof",   "and",      "and_eq",    "asm",        "auto",         "bitand",       "bitor",
      "bool",      "break",     "case",     "catch",     "char",       "char8_t",      "char16_t",     "char32_t",
      "class",     "compl",     "concept",  "const",     "consteval",  "constexpr",    "constinit",    "const_cast",
      "continue",  "co_await",  "co_return", "co_yield", "decltype",   "default",      "delete",       "do",
      "double",    "dynamic_cast", "else",  "enum",      "explicit",   "export",       "extern",       "false",
      "float",     "for",       "friend",   "goto",      "if",         "inline",       "int",          "long",
      "mutable",   "namespace", "new",      "noexcept",  "not",        "not_eq",       "nullptr",      "operator",
      "or",        "or_eq",     "private",  "protected", "public",     "register",     "reinterpret_cast",
      "requires",  "return",    "short",    "signed",    "sizeof",     "static",       "static_assert",
      "static_cast", "struct",  "switch",   "template",  "this",       "thread_local", "throw",        "true",
      "try",       "typedef",   "typeid",   "typename",  "union",      "unsigned",     "using",        "virtual",
      "void",      "volatile",  "wchar_t",  "while",     "xor",        "xor_eq"};
  return k;
}

// Words that begin a declaration (or a statement that is no expression) in a function body.
const std::set<std::string_view>& declaration_words() {
  // Jumps such as return, break and throw stand beside the type words so that declaration()
  // answers true for them and remove_stmt leaves them in place. `delete p;` is not covered and can
  // be removed.
  static const std::set<std::string_view> k{
      "auto",     "bool",      "char",     "char8_t",   "char16_t",  "char32_t",     "class",    "const",
      "consteval", "constexpr", "constinit", "double",  "enum",      "extern",       "float",    "inline",
      "int",      "long",      "mutable",  "register",  "short",     "signed",       "static",   "static_assert",
      "struct",   "template",  "thread_local", "typedef", "typename", "union",       "unsigned", "using",
      "void",     "volatile",  "wchar_t",  "decltype",  "asm",       "friend",       "virtual",  "explicit",
      "return",   "break",     "continue", "goto",      "throw",     "co_return",    "co_yield", "co_await"};
  return k;
}

bool is_name(const Token& t) { return t.kind == TokenKind::identifier && !keywords().contains(t.text); }
bool is_cast(const Token& t) {
  return t.is("static_cast") || t.is("dynamic_cast") || t.is("const_cast") || t.is("reinterpret_cast");
}

// An integer literal's parts, or nothing for anything else (a floating literal, a user suffix).
struct IntLiteral {
  std::string prefix;  // "", "0x", "0X", "0b", "0B", "0" (octal)
  int base = 10;
  unsigned long long value = 0;
  std::string suffix;  // u, l, ll, z in any case and order
  // Keeps the letter case of hex digits: 0xFF minus one prints as 0xFE, not 0xfe.
  bool upper_digits = false;
};

// Peels the literal from both ends: the suffix first, then the digit separators, then the prefix.
// 1'000u gives suffix u and value 1000. A lone 0 stays decimal with an empty prefix, since the
// octal branch needs a second digit.
std::optional<IntLiteral> int_literal(std::string_view text) {
  IntLiteral lit;
  // None of the suffix letters is a hex digit, so this cannot eat into a hexadecimal value.
  std::size_t s = text.size();
  while (s > 0 && std::string_view("uUlLzZ").find(text[s - 1]) != std::string_view::npos) --s;
  lit.suffix = std::string(text.substr(s));
  std::string digits;
  for (char c : text.substr(0, s))
    if (c != '\'') digits += c;
  if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    lit.prefix = digits.substr(0, 2);
    lit.base = 16;
    digits.erase(0, 2);
  } else if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'b' || digits[1] == 'B')) {
    lit.prefix = digits.substr(0, 2);
    lit.base = 2;
    digits.erase(0, 2);
  } else if (digits.size() > 1 && digits[0] == '0') {
    lit.prefix = "0";
    lit.base = 8;
    digits.erase(0, 1);
  }
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c >= 'A' && c <= 'F') lit.upper_digits = true;
  // The whole text must be consumed. 1.5 stops at the point, 0x1p3 at the p and a user suffix at
  // its first letter, and each is refused; so is a value too large for unsigned long long.
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), lit.value, lit.base);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return lit;
}

// Collects the digits from the lowest up and then reverses them. 017 plus one has value 16, whose
// octal digits are 20, and prints as 020. Digit separators are not restored: 1'000 plus one is
// 1001.
std::string print_literal(const IntLiteral& lit, unsigned long long v) {
  std::string digits;
  if (v == 0) digits = "0";
  while (v > 0) {
    const auto d = static_cast<int>(v % static_cast<unsigned>(lit.base));
    digits += static_cast<char>(d < 10 ? '0' + d : (lit.upper_digits ? 'A' : 'a') + d - 10);
    v /= static_cast<unsigned>(lit.base);
  }
  std::reverse(digits.begin(), digits.end());
  // The octal prefix is itself a 0, so 01 minus one would otherwise print as 00.
  if (lit.base == 8 && digits == "0") return "0" + lit.suffix;
  return lit.prefix + digits + lit.suffix;
}

// Built for one source and one call of run(). The source is kept as a view, so its text must
// outlive the object.
class Reader {
 public:
  explicit Reader(std::string_view source) : src_(source), t_(tokenize(source)) {
    match_.assign(t_.size(), kNone);
    closer_.assign(t_.size(), kNone);
    angle_.assign(t_.size(), false);
    quiet_.assign(t_.size(), false);
    // Brackets come first because the two steps after it jump over groups through match_.
    match_brackets();
    mark_templates();
    mark_quiet();
  }

  std::vector<Mutant> run() {
    tokens();
    scope(0, t_.size());
    // The two passes each append in their own order, so positions are mixed until here. In `if (5
    // < n)` the two constant mutants and negate_if all begin at the 5, and the table's order
    // decides between them.
    std::stable_sort(out_.begin(), out_.end(), [](const Mutant& a, const Mutant& b) {
      if (a.begin != b.begin) return a.begin < b.begin;
      return operator_rank(a.op) < operator_rank(b.op);
    });
    // Empties the member, so a second run() on the same object would not start from a usable
    // state.
    return std::move(out_);
  }

 private:
  // ---- the token tables ----
  void match_brackets() {
    // Indices of the brackets still open, innermost last. For `( [ )` the top is [ when ) arrives,
    // so all three keep kNone.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < t_.size(); ++i) {
      const Token& t = t_[i];
      if (t.kind != TokenKind::punctuator) continue;
      if (t.is("(") || t.is("[") || t.is("{")) {
        open.push_back(i);
      } else if (t.is(")") || t.is("]") || t.is("}")) {
        const char want = t.text[0] == ')' ? '(' : t.text[0] == ']' ? '[' : '{';
        // An unbalanced closer is left unmatched; the openers above a mismatch stay open.
        if (!open.empty() && t_[open.back()].text[0] == want) {
          match_[open.back()] = i;
          match_[i] = open.back();
          open.pop_back();
        }
      }
    }
  }

  // True only for a bracket that has a partner, so callers may jump to match_[i] without testing
  // it.
  bool opener(std::size_t i) const {
    return (t_[i].is("(") || t_[i].is("[") || t_[i].is("{")) && match_[i] != kNone;
  }

  // The angle brackets of template arguments: a < after a name, a cast or `template`, closed
  // by > (or >>) at its depth before anything that cannot stand in an argument list.
  void mark_templates() {
    // Starts at 1 because the token before the < decides. A < already marked belongs to an outer
    // list, as the second one in `map<int, vector<int>>`; it is skipped, so closer_ is set for the
    // outermost < only.
    for (std::size_t i = 1; i < t_.size(); ++i) {
      if (!t_[i].is("<") || angle_[i]) continue;
      const Token& prev = t_[i - 1];
      const bool after_template = prev.is("template");
      if (!(after_template || is_cast(prev) || is_name(prev))) continue;
      std::vector<std::size_t> opened{i}, closers;
      int depth = 1;
      bool ok = false;
      for (std::size_t j = i + 1; j < t_.size() && !ok; ++j) {
        const Token& t = t_[j];
        // Bracketed groups are stepped over whole, so a > inside parentheses does not close the
        // list.
        if (opener(j)) {
          j = match_[j];
          continue;
        }
        // Any of these means the < was a comparison: `a < b && c > d` stops at &&. An = is
        // accepted only after `template`, for default arguments such as `template <class T =
        // int>`.
        if (t.is(")") || t.is("]") || t.is("}") || t.is(";") || t.is("&&") || t.is("||") || t.is("?") ||
            t.is(">=") || t.is(">>=") || t.is("{") || (t.is("=") && !after_template))
          break;
        if (t.is("<")) {
          ++depth;
          opened.push_back(j);
        } else if (t.is(">")) {
          --depth;
          closers.push_back(j);
        } else if (t.is(">>")) {
          // With a single list open, >> is a shift, as in `a < b >> c`, and the attempt is given
          // up.
          if (depth < 2) break;
          depth -= 2;
          closers.push_back(j);
        }
        if (depth == 0) ok = true;
      }
      if (!ok) continue;
      // Marks are written only after the list has closed, so a failed attempt leaves its tokens as
      // plain comparisons.
      for (std::size_t k : opened) angle_[k] = true;
      for (std::size_t k : closers) angle_[k] = true;
      // The last closer is the token that brought the depth to zero; jumping there passes all
      // nested lists too.
      closer_[i] = closers.back();
    }
  }

  // Tokens no operator changes: an operator's name (operator<), and the arguments of
  // attributes, alignas and static_assert, where a change only breaks the build.
  void mark_quiet() {
    // tokens() skips quiet tokens one by one, while negate() and bound_part() drop the whole
    // mutant when their range holds one.
    for (std::size_t i = 0; i < t_.size(); ++i) {
      const Token& t = t_[i];
      if (t.is("operator") && i + 1 < t_.size()) quiet_[i + 1] = true;
      const bool group_follows = i + 1 < t_.size() && opener(i + 1);
      if (group_follows && (t.is("__attribute__") || t.is("alignas") || t.is("static_assert") || t.is("__declspec") ||
                            t.is("asm") || t.is("__asm__") || t.is("_Pragma")))
        for (std::size_t k = i + 1; k <= match_[i + 1]; ++k) quiet_[k] = true;
      if (t.is("[") && i + 1 < t_.size() && t_[i + 1].is("[") && match_[i] != kNone)  // [[attribute]]
        for (std::size_t k = i; k <= match_[i]; ++k) quiet_[k] = true;
    }
  }

  // A name or a word that stands for a value by itself.
  bool is_value_word(const Token& t) const {
    return is_name(t) || t.is("this") || t.is("true") || t.is("false") || t.is("nullptr");
  }

  // Whether token i ends an operand, so that a + or - after it is binary.
  bool operand_end(std::size_t i) const {
    // Keywords such as return are no operands, so the - of `return -1` counts as a sign.
    const Token& t = t_[i];
    switch (t.kind) {
      case TokenKind::number:
      case TokenKind::string:
      case TokenKind::character:
        return true;
      case TokenKind::identifier:
        return is_value_word(t);
      case TokenKind::punctuator:
        if (t.is(")") || t.is("]")) return true;
        // A braced initializer of a type: T{...}.
        if (t.is("}") && match_[i] != kNone && match_[i] > 0) {
          // The } of a plain block ends no operand; only one whose { follows a name or a
          // template's closing > does.
          const Token& before = t_[match_[i] - 1];
          return is_name(before) || (before.is(">") && angle_[match_[i] - 1]);
        }
        return false;
    }
    return false;
  }

  // Asked about the token after && or the words and, or. In `f(T&&)` the ) starts no operand, so
  // the && there is left alone.
  bool operand_start(std::size_t i) const {
    const Token& t = t_[i];
    switch (t.kind) {
      case TokenKind::number:
      case TokenKind::string:
      case TokenKind::character:
        return true;
      case TokenKind::identifier:
        return is_value_word(t) || t.is("sizeof") || t.is("not") || is_cast(t);
      case TokenKind::punctuator:
        return t.is("(") || t.is("!") || t.is("~") || t.is("-") || t.is("+") || t.is("*") || t.is("&") ||
               t.is("++") || t.is("--") || t.is("::");
    }
    return false;
  }

  // Cuts from the source instead of joining tokens, so spaces and comments between them survive.
  // The range must not be empty, since t_[to - 1] is read.
  std::string_view text(std::size_t from, std::size_t to) const {  // tokens [from, to)
    return src_.substr(t_[from].begin, t_[to - 1].end - t_[from].begin);
  }

  // `at` gives the line and column reported; callers pass the token at which the replaced range
  // begins.
  void add(std::string_view op, std::size_t begin, std::size_t end, std::string replacement, const Token& at) {
    Mutant m;
    m.op = op;
    m.begin = begin;
    m.end = end;
    m.replacement = std::move(replacement);
    m.line = at.line;
    m.column = at.column;
    out_.push_back(std::move(m));
  }
  void add_token(std::string_view op, std::size_t i, std::string replacement) {
    add(op, t_[i].begin, t_[i].end, std::move(replacement), t_[i]);
  }

  // ---- the operators that see single tokens ----
  void tokens() {
    // Runs over the whole file, not just function bodies, so a constant in a global table is
    // changed too.
    for (std::size_t i = 0; i < t_.size(); ++i) {
      if (quiet_[i]) continue;
      const Token& t = t_[i];
      const bool has_prev = i > 0, has_next = i + 1 < t_.size();
      if (t.kind == TokenKind::identifier) {
        narrow(i);
        if ((t.is("and") || t.is("or")) && has_prev && has_next && operand_end(i - 1) && operand_start(i + 1))
          add_token(t.is("and") ? "and_to_or" : "or_to_and", i, t.is("and") ? "or" : "and");
        continue;
      }
      if (t.kind == TokenKind::number) {
        constant(i);
        continue;
      }
      if (t.kind != TokenKind::punctuator) continue;
      // Keeps the < and > of `vector<int>` from being changed as comparisons.
      if (!angle_[i]) {
        if (t.is("<")) add_token("lt_to_le", i, "<=");
        if (t.is("<=")) add_token("le_to_lt", i, "<");
        if (t.is(">")) add_token("gt_to_ge", i, ">=");
        if (t.is(">=")) add_token("ge_to_gt", i, ">");
        if (t.is("==")) add_token("eq_to_ne", i, "!=");
        if (t.is("!=")) add_token("ne_to_eq", i, "==");
      }
      // A + next to a string literal joins strings: a - there would not compile.
      const bool text_next = (has_prev && t_[i - 1].kind == TokenKind::string) ||
                             (has_next && t_[i + 1].kind == TokenKind::string);
      if ((t.is("+") || t.is("-")) && has_prev && operand_end(i - 1) && !text_next)
        add_token(t.is("+") ? "plus_to_minus" : "minus_to_plus", i, t.is("+") ? "-" : "+");
      if (t.is("||") && has_prev && operand_end(i - 1)) add_token("or_to_and", i, "&&");
      // && after an operand and before one is logical; after a type word it is a reference.
      if (t.is("&&") && has_prev && has_next && operand_end(i - 1) && operand_start(i + 1))
        add_token("and_to_or", i, "||");
    }
  }

  void narrow(std::size_t i) {
    const Token& t = t_[i];
    static constexpr std::array<std::string_view, 6> k64{"int64_t",     "uint64_t",      "int_fast64_t",
                                                         "uint_fast64_t", "int_least64_t", "uint_least64_t"};
    if (std::find(k64.begin(), k64.end(), t.text) != k64.end()) {
      std::string r(t.text);
      // Each listed name contains 64, so find() cannot fail here: int_fast64_t becomes
      // int_fast32_t.
      r.replace(r.find("64"), 2, "32");
      add_token("narrow64", i, r);
      return;
    }
    // The second word of `long long` is skipped, because the first one already covers both.
    if (!t.is("long") || (i > 0 && t_[i - 1].is("long"))) return;
    std::size_t last = i;
    // `long double` is a floating type and has nothing to narrow.
    if (last + 1 < t_.size() && t_[last + 1].is("double")) return;
    if (last + 1 < t_.size() && t_[last + 1].is("long")) ++last;
    // A following int is swallowed, or `long long int` would become `int int`. An unsigned in
    // front stays: `unsigned long long` becomes `unsigned int`.
    if (last + 1 < t_.size() && t_[last + 1].is("int")) ++last;
    add("narrow64", t.begin, t_[last].end, "int", t);
  }

  void constant(std::size_t i) {
    const auto lit = int_literal(t_[i].text);
    if (!lit) return;
    // The largest value has no plus-one mutant, because adding one would wrap to 0.
    if (lit->value != std::numeric_limits<unsigned long long>::max())
      add_token("const_plus1", i, print_literal(*lit, lit->value + 1));
    if (lit->value > 0) {
      add_token("const_minus1", i, print_literal(*lit, lit->value - 1));
    } else if (lit->suffix.find_first_of("uU") == std::string::npos) {
      // The parentheses keep the sign apart from what precedes it: `a-0` becomes `a-(-1)`, not
      // `a--1`. An unsigned zero such as 0u gets no minus-one mutant.
      add_token("const_minus1", i, "(-1" + lit->suffix + ")");
    }
  }

  // ---- the structure: scopes, function bodies, statements ----
  enum class Brace { scope, code, init };

  // A [ after an operand is a subscript, as in `a[i]`; anywhere else, or as the first token, it is
  // taken to start a lambda.
  bool lambda_introducer(std::size_t close) const {  // `]` at close
    const std::size_t open = match_[close];
    if (open == kNone) return false;
    return open == 0 || !operand_end(open - 1);
  }

  // A `{` at namespace or class scope, after the declaration head [head, i).
  Brace scope_brace(std::size_t head, std::size_t i) const {
    // Decides what scope() does with the braces: `scope` is walked for more declarations, `code`
    // is read as statements, and `init` is searched only for lambda bodies.
    bool paren = false, arrow = false, init_list = false;
    for (std::size_t k = head; k < i; ++k) {
      const Token& t = t_[k];
      // Jumps over template parameters, so the class in `template <class T> void f()` is not taken
      // for a class definition.
      if (t.is("<") && closer_[k] != kNone) {
        k = closer_[k];
        continue;
      }
      if (t.is("namespace") || t.is("struct") || t.is("class") || t.is("union")) {
        // An = after the word means a variable is being initialised, as in `struct P p = {1}`. If
        // a parameter list came before the word, the braces are a function's body.
        for (std::size_t j = k; j < i; ++j)
          if (t_[j].is("=")) return Brace::init;
        return paren ? Brace::code : Brace::scope;
      }
      if (t.is("enum")) return Brace::init;
      if (t.is("extern") && k + 1 < i && t_[k + 1].kind == TokenKind::string) return Brace::scope;
      if (t.is("(") && match_[k] != kNone) {
        paren = true;
        // A colon after the parameter list marks a constructor's initializers. In `A() : x{1} {`
        // the first brace is `init`; the second follows a } and so is recognised as the body by
        // the last test below.
        if (match_[k] + 1 < i && t_[match_[k] + 1].is(":")) init_list = true;
        k = match_[k];
        continue;
      }
      if (t.is("->") && paren) arrow = true;
    }
    if (i == head) return Brace::init;
    const Token& prev = t_[i - 1];
    if (prev.is(")")) return Brace::code;
    if (paren && (prev.is("const") || prev.is("noexcept") || prev.is("override") || prev.is("final") ||
                  prev.is("mutable") || prev.is("volatile") || prev.is("&") || prev.is("&&")))
      return Brace::code;
    if (arrow) return Brace::code;
    if (prev.is("]") && lambda_introducer(i - 1)) return Brace::code;
    if (prev.is("}") && init_list) return Brace::code;
    return Brace::init;
  }

  // `head` stays at the first token of the current declaration, because scope_brace() needs
  // everything from there up to the brace.
  void scope(std::size_t i, std::size_t end) {
    std::size_t head = i;
    while (i < end) {
      const Token& t = t_[i];
      if (t.is(";")) {
        head = ++i;
        continue;
      }
      // Parentheses and square brackets are passed whole, so braces inside a default argument are
      // not taken for a body.
      if ((t.is("(") || t.is("[")) && match_[i] != kNone) {
        i = match_[i] + 1;
        continue;
      }
      if (t.is("{") && match_[i] != kNone) {
        const std::size_t m = match_[i];
        const Brace kind = scope_brace(head, i);
        if (kind == Brace::scope) scope(i + 1, m);
        if (kind == Brace::code) block(i + 1, m);
        if (kind == Brace::init) expression(i + 1, m);
        i = m + 1;
        // After an initializer the declaration goes on, so its head is kept; the constructor case
        // `A() : x{1} {` depends on it. A body or a scope ends the declaration without needing a
        // semicolon.
        if (kind != Brace::init) head = i;
        continue;
      }
      ++i;
    }
  }

  // Whether the `{` at k, inside an expression, opens a lambda's body.
  bool lambda_body(std::size_t k) const {
    if (k == 0) return false;
    const Token& prev = t_[k - 1];
    if (prev.is(")") || prev.is("mutable") || prev.is("noexcept")) return true;
    if (prev.is("]")) return lambda_introducer(k - 1);
    // A trailing return type: ) -> T {
    for (std::size_t j = k; j-- > 0;) {
      // Walks back over tokens that may form a return type. For `[](int a) -> std::vector<int> {`
      // it passes the template arguments, vector, :: and std, then finds -> after a ). For `return
      // T{1}` it stops at return and answers false.
      const Token& t = t_[j];
      if (t.is("->")) return j > 0 && t_[j - 1].is(")");
      if (!(is_name(t) || t.is("::") || t.is("*") || t.is("&") || t.is("int") || t.is("long") || t.is("bool") ||
            t.is("char") || t.is("double") || t.is("unsigned") || t.is("auto") || (t.is(">") && angle_[j])))
        return false;
      if (t.is(">") && angle_[j]) {
        // back over the template arguments to their opener
        std::size_t depth = 1;
        while (j > 0 && depth > 0) {
          --j;
          if (t_[j].is(">") && angle_[j]) ++depth;
          if (t_[j].is("<") && angle_[j]) --depth;
        }
      }
    }
    return false;
  }

  // Tokens [i, end) of an expression: the bodies of lambdas in it are function bodies.
  void expression(std::size_t i, std::size_t end) {
    // Only outermost lambda bodies are taken here. Lambdas nested in them are reached through
    // block() and statement(), and the jump to the closing brace keeps them from being read twice.
    for (std::size_t k = i; k < end; ++k) {
      if (t_[k].is("{") && match_[k] != kNone && match_[k] < end && lambda_body(k)) {
        block(k + 1, match_[k]);
        k = match_[k];
      }
    }
  }

  void block(std::size_t i, std::size_t end) {
    while (i < end) i = statement(i, end);
  }

  // The first token at the top level of [i, end) that is `what`, or end.
  std::size_t top_level(std::size_t i, std::size_t end, std::string_view what) const {
    // Bracketed groups are skipped, so a ; inside a lambda's body does not end the statement
    // around it.
    for (std::size_t k = i; k < end; ++k) {
      if (t_[k].is(what)) return k;
      if (opener(k)) k = match_[k];
    }
    return end;
  }

  // `KEYWORD ( ... )` at i: the index of `(`, or kNone.
  std::size_t head_paren(std::size_t i, std::size_t end) const {
    std::size_t j = i + 1;
    while (j < end && (t_[j].is("constexpr") || t_[j].is("consteval") || t_[j].is("!"))) ++j;
    if (j < end && t_[j].is("(") && match_[j] != kNone && match_[j] < end) return j;
    return kNone;
  }

  // Reads the one statement that starts at i, adds its mutants and returns the index after it. The
  // result must always be greater than i, or block() would loop forever. Unbraced bodies pass
  // through here as well, which is why a removed statement leaves a ; behind: `if (a) f();` must
  // still have a body.
  std::size_t statement(std::size_t i, std::size_t end) {
    if (i >= end) return end;
    const Token& t = t_[i];
    if (t.is("{")) {
      if (match_[i] == kNone || match_[i] >= end) return i + 1;
      block(i + 1, match_[i]);
      return match_[i] + 1;
    }
    if (t.is(";")) return i + 1;
    if (t.is("if") || t.is("while") || t.is("switch")) {
      const std::size_t p = head_paren(i, end);
      // Without a parenthesised condition only the keyword is passed, and no condition mutant is
      // made.
      if (p == kNone) return i + 1;
      const std::size_t m = match_[p];
      std::size_t cond = p + 1;
      if (!t.is("while")) {
        const std::size_t semi = top_level(p + 1, m, ";");  // if (init; cond)
        if (semi != m) cond = semi + 1;
      }
      // Only the part after an init statement is negated: `if (int r = f(); r > 0)` becomes `if
      // (int r = f(); !(r > 0))`.
      if (t.is("if")) negate("negate_if", cond, m);
      if (t.is("while")) {
        negate("negate_while", cond, m);
        // A while has no step part to tell which side moves, so the empty set makes bound_part()
        // take the right side.
        bound(cond, m, {});
      }
      expression(p + 1, m);
      std::size_t k = statement(m + 1, end);
      if (t.is("if") && k < end && t_[k].is("else")) k = statement(k + 1, end);
      return k;
    }
    if (t.is("do")) {
      std::size_t k = statement(i + 1, end);
      // The while that closes a do must be consumed here; left to block(), it would be read as a
      // new loop with the next statement as its body.
      if (k < end && t_[k].is("while")) {
        const std::size_t p = head_paren(k, end);
        if (p == kNone) return k + 1;
        negate("negate_while", p + 1, match_[p]);
        bound(p + 1, match_[p], {});
        expression(p + 1, match_[p]);
        k = match_[p] + 1;
        if (k < end && t_[k].is(";")) ++k;
      }
      return k;
    }
    if (t.is("for")) {
      const std::size_t p = head_paren(i, end);
      if (p == kNone) return i + 1;
      const std::size_t m = match_[p];
      const std::size_t s1 = top_level(p + 1, m, ";");
      // A range-based for lacks a second top-level semicolon, so s2 ends up equal to m and no
      // bound is looked for.
      const std::size_t s2 = s1 == m ? m : top_level(s1 + 1, m, ";");
      if (s2 != m) {
        // Names used in the step part: {i} for `++i`. They tell the moving side of the comparison
        // from its bound.
        std::set<std::string_view> stepped;
        for (std::size_t k = s2 + 1; k < m; ++k)
          if (is_name(t_[k])) stepped.insert(t_[k].text);
        bound(s1 + 1, s2, stepped);
      }
      expression(p + 1, m);
      return statement(m + 1, end);
    }
    if (t.is("else")) return statement(i + 1, end);
    if (t.is("try")) {
      std::size_t k = statement(i + 1, end);
      while (k < end && t_[k].is("catch")) {
        const std::size_t p = head_paren(k, end);
        if (p == kNone) return k + 1;
        k = statement(match_[p] + 1, end);
      }
      return k;
    }
    if (t.is("case")) {
      const std::size_t colon = top_level(i + 1, end, ":");
      return colon == end ? end : colon + 1;
    }
    // Steps over the label alone, so the statement behind it is read on its own.
    if ((t.is("default") || is_name(t)) && i + 1 < end && t_[i + 1].is(":")) return i + 2;  // a label
    const std::size_t semi = top_level(i, end, ";");
    // Done for declarations as well, so the body of a lambda stored in a variable still gets its
    // mutants.
    expression(i, semi);
    if (semi < end && semi > i && !declaration(i, semi)) {
      // A call spread over three lines is replaced by a ; and two newlines.
      std::string kept = ";";
      for (char c : src_.substr(t.begin, t_[semi].end - t.begin))
        if (c == '\n') kept += '\n';  // the lines after it keep their numbers
      add("remove_stmt", t.begin, t_[semi].end, kept, t);
    }
    return semi == end ? end : semi + 1;
  }

  // Whether the statement [i, end) declares something (or is no expression statement).
  bool declaration(std::size_t i, std::size_t end) const {
    const Token& t = t_[i];
    if (t.kind == TokenKind::identifier && declaration_words().contains(t.text)) return true;
    // Statements that begin with an operator, a parenthesis or a keyword outside the list, such as
    // `++i` or `delete p`, are expressions.
    if (!is_name(t) && !t.is("::")) return false;
    // A possibly qualified name with template arguments, then *, & or const, then a name:
    // `std::vector<int> v`, `PosSet& pv = ...`.
    std::size_t j = i;
    // Each round takes one part of a qualified name. `std::vector<int> v` takes std, then ::vector
    // with its arguments, and the name v that follows makes it a declaration. In `std::sort(a, b)`
    // a ( follows instead, so it is an expression.
    for (;;) {
      if (j < end && t_[j].is("::")) ++j;
      if (j < end && is_name(t_[j])) {
        ++j;
      } else {
        break;
      }
      if (j < end && t_[j].is("<") && closer_[j] != kNone) j = closer_[j] + 1;
      if (!(j < end && t_[j].is("::"))) break;
    }
    while (j < end && (t_[j].is("*") || t_[j].is("&") || t_[j].is("&&") || t_[j].is("const"))) ++j;
    return j < end && j > i && is_name(t_[j]) && !t_[j - 1].is("::");
  }

  void negate(std::string_view op, std::size_t from, std::size_t to) {
    if (from >= to || declaration(from, to)) return;  // if (auto x = ...) declares
    for (std::size_t k = from; k < to; ++k)
      if (quiet_[k]) return;
    // The inner parentheses make the ! cover everything: `a || b` becomes `!(a || b)`, not `!a ||
    // b`.
    add(op, t_[from].begin, t_[to - 1].end, "!(" + std::string(text(from, to)) + ")", t_[from]);
  }

  // The comparisons of a loop's condition [from, to): each part between && and || that is one
  // comparison gets its bound (the side without the stepped variables) moved by one.
  void bound(std::size_t from, std::size_t to, const std::set<std::string_view>& stepped) {
    // The loop runs one turn past the last token, to close the final part. For `i < n && a[i] !=
    // x` stepped by i, the parts `i < n` and `a[i] != x` are handled separately, and n and x each
    // get two mutants.
    std::size_t part = from;
    for (std::size_t k = from; k <= to; ++k) {
      if (k < to && opener(k) && match_[k] < to) {
        k = match_[k];
        continue;
      }
      if (k == to || t_[k].is("&&") || t_[k].is("||") || t_[k].is("and") || t_[k].is("or")) {
        bound_part(part, k, stepped);
        part = k + 1;
      }
    }
  }

  void bound_part(std::size_t from, std::size_t to, const std::set<std::string_view>& stepped) {
    std::size_t op = kNone;
    for (std::size_t k = from; k < to; ++k) {
      if (opener(k) && match_[k] < to) {
        k = match_[k];
        continue;
      }
      const Token& t = t_[k];
      if (angle_[k]) continue;
      if (t.is("<") || t.is("<=") || t.is(">") || t.is(">=") || t.is("!=")) {
        if (op != kNone) return;  // two comparisons: not one bound
        op = k;
      } else if (t.is("?") || t.is("=") || t.is(",") || t.is("==") || t.is("<=>")) {
        return;
      }
    }
    // A comparison needs at least one token on either side.
    if (op == kNone || op == from || op + 1 >= to) return;
    // Looks inside brackets too, so `a[i]` counts as mentioning i.
    const auto mentions = [&](std::size_t a, std::size_t b) {
      for (std::size_t k = a; k < b; ++k)
        if (is_name(t_[k]) && stepped.contains(t_[k].text)) return true;
      return false;
    };
    std::size_t a = op + 1, b = to;  // the right side, unless the loop steps it
    if (!stepped.empty()) {
      const bool left = mentions(from, op), right = mentions(op + 1, to);
      // When both sides move, as in `i < j` with `++i, --j`, or neither does, the bound cannot be
      // told and nothing is added.
      if (left == right) return;
      // For `n > i` stepped by i, the bound is the left side.
      if (right) a = from, b = op;
    }
    if (b - a == 1 && t_[a].kind == TokenKind::number) return;  // a constant: const_plus1 covers it
    for (std::size_t k = a; k < b; ++k)
      if (quiet_[k]) return;
    // These operators bind more loosely than +, so the side needs parentheses: `n >> 1` must
    // become `(n >> 1) + 1`, because `n >> 1 + 1` would shift by 2.
    bool wrap = false;
    for (std::size_t k = a; k < b; ++k) {
      if (opener(k) && match_[k] < b) {
        k = match_[k];
        continue;
      }
      const Token& t = t_[k];
      if (t.is("<<") || t.is(">>") || t.is("&") || t.is("|") || t.is("^")) wrap = true;
    }
    const std::string side(text(a, b));
    const std::string shown = wrap ? "(" + side + ")" : side;
    add("bound_plus1", t_[a].begin, t_[b - 1].end, shown + " + 1", t_[a]);
    add("bound_minus1", t_[a].begin, t_[b - 1].end, shown + " - 1", t_[a]);
  }

  // A view of the caller's text; the byte offsets in tokens and mutants count from its start.
  std::string_view src_;
  std::vector<Token> t_;
  std::vector<std::size_t> match_;   // the other bracket of ( [ {
  std::vector<std::size_t> closer_;  // for a template's <: its closing > or >>
  std::vector<bool> angle_;          // a template argument list's < or >
  std::vector<bool> quiet_;          // never mutated
  // Filled by add() in the order found; sorted only at the end of run().
  std::vector<Mutant> out_;
};

}  // namespace

// A view of the static table, valid for as long as the program runs.
std::span<const MutationOperator> mutation_operators() { return kOperators; }

std::vector<Mutant> make_mutants(std::string_view source) { return Reader(source).run(); }

// For `a < b` with begin 2, end 3 and replacement <=, joins `a `, `<=` and ` b`. Offsets refer to
// the unmutated source, so mutants cannot be applied one on top of another. An end beyond the
// source makes substr throw std::out_of_range.
std::string apply_mutant(std::string_view source, const Mutant& m) {
  std::string out(source.substr(0, m.begin));
  out += m.replacement;
  out += source.substr(m.end);
  return out;
}

// Gives for example `a.cpp:12:9 lt_to_le`: the file, the line and column where the edit begins,
// then the operator.
std::string mutant_name(std::string_view file, const Mutant& m) {
  return std::string(file) + ":" + std::to_string(m.line) + ":" + std::to_string(m.column) + " " + std::string(m.op);
}

}  // namespace jury
