// The mutation operators on small sources: the mutants each operator makes (as the changed
// text), the places it must leave alone (template brackets, signs, references, declarations),
// and no mutant at all inside comments, string and character literals, raw strings and
// preprocessor lines. Also the tokenizer's positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mutation/cpp_tokens.h"
#include "mutation/mutants.h"

namespace {

using jury::apply_mutant;
using jury::make_mutants;

// The source after each mutant of `op`, in order.
std::vector<std::string> mutated(const std::string& source, std::string_view op) {
  // Stays empty when the operator finds nothing to change, which is what the rows expecting {}
  // compare against.
  std::vector<std::string> out;
  // make_mutants runs all the operators, so the others' mutants are dropped here by name. Each
  // change is applied to the untouched source, not to the previous result, so every text returned
  // differs from the input by one mutant. The name must be spelled as in mutation_operators(): an
  // unknown one matches nothing and looks the same as a place left alone.
  for (const auto& m : make_mutants(source))
    if (m.op == op) out.push_back(apply_mutant(source, m));
  return out;
}

// One row of the table below. The rows are brace-initialized by position, so the order of the
// fields matters.
struct Case {
  // Used only in the failure message, to tell which row went wrong.
  const char* what;
  std::string source;
  // A row checks this operator alone; what other operators make of the same source is ignored.
  std::string_view op;
  // Whole sources after the change, in source order. Empty means that the operator must leave the
  // source alone.
  std::vector<std::string> expected;
};

// Whole vectors are compared, so a missing, an extra or a misplaced mutant fails the row, as does
// a single wrong byte in a text.
TEST(Mutants, EachOperatorMakesTheExpectedChanges) {
  const Case cases[] = {
      // narrow64
      {"long long", "long long x;", "narrow64", {"int x;"}},
      {"unsigned long long", "unsigned long long x;", "narrow64", {"unsigned int x;"}},
      {"long int and long", "long int a; long b;", "narrow64", {"int a; long b;", "long int a; int b;"}},
      {"fixed-width types", "std::int64_t a; uint64_t b;", "narrow64", {"std::int32_t a; uint64_t b;", "std::int64_t a; uint32_t b;"}},
      {"long double stays", "long double d; int e; size_t f;", "narrow64", {}},
      {"a cast", "y = static_cast<long long>(x);", "narrow64", {"y = static_cast<int>(x);"}},
      // comparisons
      {"each comparison", "b = x < y; c = x <= y; d = x > y; e = x >= y; f = x == y; g = x != y;", "lt_to_le",
       {"b = x <= y; c = x <= y; d = x > y; e = x >= y; f = x == y; g = x != y;"}},
      {"<= to <", "if (a <= b) f();", "le_to_lt", {"if (a < b) f();"}},
      {"> to >=", "if (a > b) f();", "gt_to_ge", {"if (a >= b) f();"}},
      {">= to >", "while (a >= b) f();", "ge_to_gt", {"while (a > b) f();"}},
      {"== to !=", "r = a == b;", "eq_to_ne", {"r = a != b;"}},
      {"!= to ==", "r = a != b;", "ne_to_eq", {"r = a == b;"}},
      {"template arguments are no comparison", "std::set<std::pair<int, int>> s; std::vector<int> v(n);", "lt_to_le", {}},
      {"nor their closers", "std::map<int, std::vector<long>> m;", "gt_to_ge", {}},
      {"a template head", "template <class T, int N> struct A {};", "lt_to_le", {}},
      {"a comparison beside a template", "if (v.size() < std::numeric_limits<int>::max()) f();", "lt_to_le",
       {"if (v.size() <= std::numeric_limits<int>::max()) f();"}},
      {"comparisons joined by &&", "if (i < n && a[i] > 0) f();", "gt_to_ge", {"if (i < n && a[i] >= 0) f();"}},
      {"shifts, arrows, spaceship", "x = a << 2; y = b >> 1; z = p->q; w = (a <=> b);", "lt_to_le", {}},
      {"an operator's name", "bool operator<(const A& o) const { return k < o.k; }", "lt_to_le",
       {"bool operator<(const A& o) const { return k <= o.k; }"}},
      // constants
      {"decimal", "int a = 57;", "const_plus1", {"int a = 58;"}},
      {"decimal minus", "int a = 57;", "const_minus1", {"int a = 56;"}},
      {"zero minus one", "x = f(0);", "const_minus1", {"x = f((-1));"}},
      {"unsigned zero keeps", "x = 0u;", "const_minus1", {}},
      {"hex and suffix", "y = 0x1F + 5ULL;", "const_plus1", {"y = 0x20 + 5ULL;", "y = 0x1F + 6ULL;"}},
      {"digit separators", "n = 10'000;", "const_minus1", {"n = 9999;"}},
      {"floating literals stay", "d = 1.5 + 1e5 + 2e-3f;", "const_plus1", {}},
      {"no constant in an attribute", "alignas(8) char b[4];", "const_plus1", {"alignas(8) char b[5];"}},
      // loop bounds
      {"a for bound", "void f() { for (int i = 0; i < n; ++i) g(i); }", "bound_plus1",
       {"void f() { for (int i = 0; i < n + 1; ++i) g(i); }"}},
      {"the bound on the left", "void f() { for (int i = 0; n > i; ++i) g(i); }", "bound_minus1",
       {"void f() { for (int i = 0; n - 1 > i; ++i) g(i); }"}},
      {"a while bound", "void f() { while (lo < hi) step(); }", "bound_plus1", {"void f() { while (lo < hi + 1) step(); }"}},
      {"a shift is wrapped", "void f() { for (int i = 0; i < 1 << k; ++i) g(i); }", "bound_plus1",
       {"void f() { for (int i = 0; i < (1 << k) + 1; ++i) g(i); }"}},
      {"a constant bound is const_plus1's", "void f() { for (int i = 0; i < 10; ++i) g(i); }", "bound_plus1", {}},
      // + and -
      {"binary plus", "x = a + b;", "plus_to_minus", {"x = a - b;"}},
      {"binary minus", "x = f(a) - b[1];", "minus_to_plus", {"x = f(a) + b[1];"}},
      {"signs and steps stay", "x = -a; y = +b; ++i; j--; k += 2; m -= 1; return -1;", "minus_to_plus", {}},
      {"signs and steps stay (plus)", "x = -a; y = +b; ++i; j--; k += 2; m -= 1;", "plus_to_minus", {}},
      {"exponents stay", "d = 1e-5 + 2;", "minus_to_plus", {}},
      {"strings joined stay", "s = \"a\" + t + \"b\";", "plus_to_minus", {}},
      // && and ||
      {"logical and", "if (a && b) f();", "and_to_or", {"if (a || b) f();"}},
      {"logical or", "if (a || !b) f();", "or_to_and", {"if (a && !b) f();"}},
      {"rvalue references stay", "void g(int&& x); auto&& y = z; template <class T> void h(T&&);", "and_to_or", {}},
      // conditions
      {"if negated", "void f() { if (x > 0) g(); }", "negate_if", {"void f() { if (!(x > 0)) g(); }"}},
      {"else if too", "void f() { if (a) g(); else if (b) h(); }", "negate_if",
       {"void f() { if (!(a)) g(); else if (b) h(); }", "void f() { if (a) g(); else if (!(b)) h(); }"}},
      {"an if's init statement stays", "void f() { if (int k = g(); k > 0) h(k); }", "negate_if",
       {"void f() { if (int k = g(); !(k > 0)) h(k); }"}},
      {"a declaring condition stays", "void f() { if (auto p = g()) h(p); }", "negate_if", {}},
      {"while and do while", "void f() { while (a) g(); do h(); while (b); }", "negate_while",
       {"void f() { while (!(a)) g(); do h(); while (b); }", "void f() { while (a) g(); do h(); while (!(b)); }"}},
      {"inside a lambda", "auto f = [](int x) { if (x) g(); };", "negate_if", {"auto f = [](int x) { if (!(x)) g(); };"}},
      // statements
      {"expression statements", "void f() { int a = 1; a += 2; g(a); return; }", "remove_stmt",
       {"void f() { int a = 1; ; g(a); return; }", "void f() { int a = 1; a += 2; ; return; }"}},
      {"declarations stay", "void f() { std::vector<int> v(3); Foo& r = g(); const auto [a, b] = h(); T* p = q; }",
       "remove_stmt", {}},
      {"jumps stay", "int f() { for (;;) { if (x) break; continue; } return 0; }", "remove_stmt", {}},
      {"a controlled statement", "void f() { if (c) x = 1; else y = 2; }", "remove_stmt",
       {"void f() { if (c) ; else y = 2; }", "void f() { if (c) x = 1; else ; }"}},
      {"member declarations and initializers stay", "struct S { int a = 1; void m() { a = 2; } }; int g = f(1);",
       "remove_stmt", {"struct S { int a = 1; void m() { ; } }; int g = f(1);"}},
      {"lines are kept", "void f() {\n  g(1,\n    2);\n  h();\n}\n", "remove_stmt",
       {"void f() {\n  ;\n\n  h();\n}\n", "void f() {\n  g(1,\n    2);\n  ;\n}\n"}},
  };
  // EXPECT_EQ does not stop the test, so one run reports every row that fails.
  for (const Case& c : cases) EXPECT_EQ(mutated(c.source, c.op), c.expected) << c.what << ": " << c.source;
}

// The source is full of text that would be mutated as code: comparisons, sums, a loop, long long.
// The tokenizer has to keep all of it out of the operators' reach.
TEST(Mutants, NothingInCommentsLiteralsOrDirectives) {
  // The delimiter src lets the text hold a raw string of its own, whose )x" does not end this one.
  // The code around the literals must itself offer nothing to change: a plain number added to one
  // of these declarations, for instance, would give constant mutants.
  const std::string source = R"src(#include <vector>
#define LIMIT (1 << 20) + 1
#if LIMIT > 5 && defined(X)
#endif
// if (a < b && c) x = y + 1; long long z;
/* for (int i = 0; i < n; ++i) f(i - 1); */
const char* s = "if (a < b) x = y + 1 - 2 && z; long long";
const char* r = R"x(i < n || j >= 0; long long a = 3 - 1;)x";
const char c = '<', d = '+', e = '1';
const wchar_t* w = L"a < b";
)src";
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list. It names the first mutant that should not exist.
  EXPECT_TRUE(make_mutants(source).empty()) << jury::mutant_name("s", make_mutants(source).front());
}

TEST(Mutants, NamesCarryFileLineAndColumn) {
  const std::string source = "// a comment\nint f(int p, int cur) {\n  if (p < cur) return 1;\n  return 0;\n}\n";
  std::vector<std::string> names;
  for (const auto& m : make_mutants(source)) names.push_back(jury::mutant_name("x.cpp", m));
  const std::vector<std::string> expected{
      "x.cpp:3:7 negate_if", "x.cpp:3:9 lt_to_le", "x.cpp:3:23 const_plus1", "x.cpp:3:23 const_minus1",
      "x.cpp:4:10 const_plus1", "x.cpp:4:10 const_minus1"};
  EXPECT_EQ(names, expected);
  // The operators' list names each operator once, with a line of what it does.
  std::vector<std::string_view> ops;
  // Names have to be unique because mutants are told apart by them: the merge with an earlier run
  // ranks an operator by the first entry with its name.
  for (const auto& op : jury::mutation_operators()) {
    EXPECT_FALSE(op.doc.empty()) << op.name;
    // Counted before the name is added, so a first appearance gives 0 and a repeated one at least
    // 1.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), op.name), 0) << op.name;
    ops.push_back(op.name);
  }
}

TEST(Tokens, LiteralsAndPunctuatorsAreWholeTokens) {
  // Each piece could be split wrongly: the escaped quote must not end the string, the signs in
  // 0x1p-3 and .5e+2 belong to the exponents, the quote inside the raw string is content, and <=>
  // must not be read as <= and >.
  const std::string source = "a<<=b; x = u8\"q\\\"r\"s + 1'000ull + 0x1p-3 + .5e+2;\n  y = R\"d(\")d\" <=> z->*w;";
  std::vector<std::string> texts;
  for (const auto& t : jury::tokenize(source)) texts.emplace_back(t.text);
  // Prefixes, suffixes and digit separators stay in their token; spaces and the line break give
  // none.
  const std::vector<std::string> expected{"a", "<<=", "b", ";", "x", "=", "u8\"q\\\"r\"s", "+", "1'000ull", "+",
                                          "0x1p-3", "+", ".5e+2", ";", "y", "=", "R\"d(\")d\"", "<=>", "z", "->*",
                                          "w", ";"};
  EXPECT_EQ(texts, expected);
  const auto tokens = jury::tokenize(source);
  // Token 14, counted from 0, is the y after the line break and two spaces. Adding a token before
  // it moves this index.
  EXPECT_EQ(tokens[14].line, 2);
  EXPECT_EQ(tokens[14].column, 3);
}

}  // namespace
