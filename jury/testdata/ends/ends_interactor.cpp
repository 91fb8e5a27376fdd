// ends_interactor: the interactor of ends, in the package format's output validator
// protocol:
//
//   ends_interactor INPUT ANSWER FEEDBACK_DIR/ < the program's output > the program's input
//
// It reads n and x from the test file (two lines), writes n, then answers each question "? m" with 1 when
// x <= m and 0 otherwise, until the answer "! y". A line of another form, a question beyond the
// limit, a wrong answer or output after the answer is a wrong answer (exit 43), given as soon as
// it is read: the interactor then ends, which closes the program's input. Exit 42: accepted.
// The reason goes to FEEDBACK_DIR/judgemessage.txt, the questions asked to FEEDBACK_DIR/counts.txt
// ("queries N": the protocol bound the jury reports). The helpers of output_check.h hold the
// dialogue; the package ships it beside this file.
#include <string>

#include "ends_limits.h"
#include "output_check.h"

namespace {

std::string questions(long long k) { return std::to_string(k) + (k == 1 ? " query" : " queries"); }

}  // namespace

int main(int argc, char** argv) {
  check::Context ctx(argc, argv);
  check::Tokens in = ctx.input();
  const long long n = in.integer("n", limits::n_min, limits::n_max);
  const long long x = in.integer("x", limits::x_min, n);
  in.end();
  check::Dialogue talk(ctx);
  talk.say(std::to_string(n));
  long long asked = 0;
  for (;;) {
    ctx.count("queries", asked);
    const auto line = talk.read_line(64);
    if (!line) ctx.reject("the output ended after " + questions(asked) + " without an answer");
    check::Tokens words = talk.tokens(*line);
    const std::string kind(words.word("\"?\" or \"!\""));
    if (kind == "?") {
      const long long m = words.integer("m", 1, n);
      words.end();
      if (++asked > limits::queries_max) {
        ctx.count("queries", asked);
        ctx.reject("query " + std::to_string(asked) + " is over the limit of " + std::to_string(limits::queries_max));
      }
      talk.say(x <= m ? "1" : "0");
    } else if (kind == "!") {
      const long long y = words.integer("the answer", 1, n);
      words.end();
      if (y != x) ctx.reject("the answer " + std::to_string(y) + " after " + questions(asked) + ", but x = " + std::to_string(x));
      if (talk.read_line(64)) ctx.reject("output after the answer line");
      ctx.accept("x = " + std::to_string(x) + " found after " + questions(asked));
    } else {
      words.fail("a line is \"? m\" or \"! x\"");
    }
  }
}
