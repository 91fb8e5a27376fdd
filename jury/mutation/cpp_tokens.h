// A small C++ tokenizer for the mutation operators: it splits a source into identifiers,
// numbers, string and character literals and punctuators, each with its byte range and its
// line and column, and leaves out what no operator may touch: comments, whitespace and whole
// preprocessor lines (with their continuations). It knows raw strings (R"x(...)x"), literal
// prefixes (u8, u, U, L) and user-defined suffixes, digit separators (1'000) and the signs of
// exponents (1e-5 is one number), and takes the longest punctuator (<<=, <=>, ->*, ...).
// It does not preprocess: text between #if and #endif is tokenized whatever the condition.
// Cost: one pass over the bytes. Tested by mutants_test.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace jury {

enum class TokenKind { identifier, number, string, character, punctuator };

struct Token {
  TokenKind kind = TokenKind::punctuator;
  std::string_view text;         // a view into the tokenized source
  std::size_t begin = 0, end = 0;  // byte offsets: text == source.substr(begin, end - begin)
  int line = 1, column = 1;        // 1-based; the column counts bytes
  bool is(std::string_view s) const { return text == s; }
};

// The tokens of `source`, in order. Never fails: a literal left open runs to the end of its
// line (a string) or of the source (a raw string or a comment), as a compiler would refuse it.
std::vector<Token> tokenize(std::string_view source);

}  // namespace jury
