#include "mutation/cpp_tokens.h"

#include <array>

namespace jury {
namespace {

bool ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c & 0x80) != 0; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool ident_char(char c) { return ident_start(c) || digit(c); }

// Longest first within each length, so the first match is the longest.
constexpr std::array<std::string_view, 4> kThree{"<<=", ">>=", "<=>", "->*"};
constexpr std::array<std::string_view, 1> kEllipsis{"..."};
constexpr std::array<std::string_view, 20> kTwo{"::", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=",
                                                "&&", "||", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="};
constexpr std::array<std::string_view, 2> kTwoMore{".*", "##"};

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  std::vector<Token> run() {
    std::vector<Token> out;
    bool line_start = true;  // only blanks and comments so far on this line
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '\n') {
        advance(1);
        line_start = true;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        advance(1);
        continue;
      }
      if (c == '\\' && i_ + 1 < s_.size() && s_[i_ + 1] == '\n') {  // a spliced line
        advance(2);
        continue;
      }
      if (starts("//")) {
        skip_line_comment();
        continue;
      }
      if (starts("/*")) {
        skip_block_comment();
        continue;
      }
      if (c == '#' && line_start) {
        skip_directive();
        continue;
      }
      line_start = false;
      Token t;
      t.begin = i_;
      t.line = line_;
      t.column = column_;
      t.kind = scan();
      t.end = i_;
      t.text = s_.substr(t.begin, t.end - t.begin);
      out.push_back(t);
    }
    return out;
  }

 private:
  bool starts(std::string_view p) const { return s_.substr(i_, p.size()) == p; }

  void advance(std::size_t n) {
    for (std::size_t k = 0; k < n && i_ < s_.size(); ++k, ++i_) {
      if (s_[i_] == '\n') {
        ++line_;
        column_ = 1;
      } else {
        ++column_;
      }
    }
  }

  void skip_line_comment() {
    // A backslash at the end of the line continues the comment.
    while (i_ < s_.size() && s_[i_] != '\n') advance(s_[i_] == '\\' && i_ + 1 < s_.size() ? 2 : 1);
  }

  void skip_block_comment() {
    advance(2);
    while (i_ < s_.size() && !starts("*/")) advance(1);
    advance(2);
  }

  // A directive runs to the end of its line, its continuations and the comments in it included.
  void skip_directive() {
    while (i_ < s_.size() && s_[i_] != '\n') {
      if (starts("/*")) {
        skip_block_comment();
      } else if (starts("//")) {
        skip_line_comment();
      } else {
        advance(s_[i_] == '\\' && i_ + 1 < s_.size() && s_[i_ + 1] == '\n' ? 2 : 1);
      }
    }
  }

  // A quoted literal from its opening quote: escapes skipped, ends at the closing quote or, if
  // left open, at the end of the line.
  void quoted(char quote) {
    advance(1);
    while (i_ < s_.size() && s_[i_] != quote && s_[i_] != '\n') advance(s_[i_] == '\\' && i_ + 1 < s_.size() ? 2 : 1);
    if (i_ < s_.size() && s_[i_] == quote) advance(1);
    suffix();
  }

  // R"delim( ... )delim" from its quote.
  void raw() {
    advance(1);
    const std::size_t d0 = i_;
    while (i_ < s_.size() && s_[i_] != '(' && s_[i_] != '"' && s_[i_] != '\n' && i_ - d0 <= 16) advance(1);
    const std::string_view delim = s_.substr(d0, i_ - d0);
    if (i_ >= s_.size() || s_[i_] != '(') return;  // not a raw string after all: the compiler refuses it
    advance(1);
    for (; i_ < s_.size(); advance(1)) {
      if (s_[i_] == ')' && s_.substr(i_ + 1, delim.size()) == delim && i_ + 1 + delim.size() < s_.size() &&
          s_[i_ + 1 + delim.size()] == '"') {
        advance(delim.size() + 2);
        suffix();
        return;
      }
    }
  }

  // A user-defined literal's suffix ("abc"s, 12_km).
  void suffix() {
    while (i_ < s_.size() && ident_char(s_[i_])) advance(1);
  }

  TokenKind scan() {
    const char c = s_[i_];
    if (ident_start(c)) {
      const std::size_t b = i_;
      while (i_ < s_.size() && ident_char(s_[i_])) advance(1);
      const std::string_view word = s_.substr(b, i_ - b);
      if (i_ < s_.size() && (s_[i_] == '"' || s_[i_] == '\'')) {
        const bool raw_prefix = word == "R" || word == "LR" || word == "u8R" || word == "uR" || word == "UR";
        const bool prefix = word == "L" || word == "u8" || word == "u" || word == "U";
        if (raw_prefix && s_[i_] == '"') {
          raw();
          return TokenKind::string;
        }
        if (prefix) {
          const char q = s_[i_];
          quoted(q);
          return q == '"' ? TokenKind::string : TokenKind::character;
        }
      }
      return TokenKind::identifier;
    }
    if (digit(c) || (c == '.' && i_ + 1 < s_.size() && digit(s_[i_ + 1]))) {
      // A preprocessing number: digits, letters, dots, digit separators, and a sign right after
      // an exponent letter.
      advance(1);
      while (i_ < s_.size()) {
        const char d = s_[i_];
        const char prev = s_[i_ - 1];
        if ((d == '+' || d == '-') && (prev == 'e' || prev == 'E' || prev == 'p' || prev == 'P')) {
          advance(1);
        } else if (d == '\'' && i_ + 1 < s_.size() && ident_char(s_[i_ + 1])) {
          advance(2);
        } else if (ident_char(d) || d == '.') {
          advance(1);
        } else {
          break;
        }
      }
      return TokenKind::number;
    }
    if (c == '"') {
      quoted('"');
      return TokenKind::string;
    }
    if (c == '\'') {
      quoted('\'');
      return TokenKind::character;
    }
    for (auto p : kThree)
      if (starts(p)) return advance(3), TokenKind::punctuator;
    for (auto p : kEllipsis)
      if (starts(p)) return advance(3), TokenKind::punctuator;
    for (auto p : kTwo)
      if (starts(p)) return advance(2), TokenKind::punctuator;
    for (auto p : kTwoMore)
      if (starts(p)) return advance(2), TokenKind::punctuator;
    advance(1);
    return TokenKind::punctuator;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  int line_ = 1, column_ = 1;
};

}  // namespace

std::vector<Token> tokenize(std::string_view source) { return Lexer(source).run(); }

}  // namespace jury
