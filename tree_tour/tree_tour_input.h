// The tree-tour programs' refusals: a vertex count below 1, or a vertex number outside 1..n,
// which no tree has and which would index outside the lists; a failed read; edges that do not
// form a tree. The shared ck::refuse with the test and edge at fault.
#pragma once

#include <iostream>
#include <string>

#include "refuse.h"

// edge = 0: the vertex count `value` of the test is at fault; otherwise vertex `value` of that
// edge. A failed read (the input ends, or a token is not a `bits`-bit integer) says so instead.
[[noreturn]] inline void refuse_input(const char* program, int bits, long long test, long long edge, long long value,
                                      long long n) {
  std::string why = "test " + std::to_string(test) + ": ";
  if (edge > 0) why += "edge " + std::to_string(edge) + ": ";
  if (!std::cin) {
    const bool was_clamped = bits == 64 ? ck::clamped(value) : ck::clamped(static_cast<int>(value));
    why += ck::read_failure(edge > 0 ? "a vertex number" : "the vertex count", bits, was_clamped);
  } else if (edge > 0) {
    why += "vertex " + std::to_string(value) + " is outside 1.." + std::to_string(n);
  } else {
    why += "vertex count " + std::to_string(value) + " is below 1";
  }
  ck::refuse(program, why);
}

// The traversals' check that the edges form a tree, at the cost of two counters. A traversal
// that steps back only onto the vertex it came from makes exactly n visits over a tree and
// reads 2(n - 1) list entries, one per end of each edge. On other edges it does not: a cycle
// makes it go round without end, a repeated edge makes it enter the subtree behind it once per
// copy (exponential time along a chain of doubled edges), a missing connection leaves vertices
// out. So a visit that would be the (n + 1)-th, or would take the entries read past 2(n - 1),
// reads no list: the traversal unwinds at once (its depth and its time stay within the size of
// the input), and the caller refuses the test, as it does a traversal that ended after fewer
// than n visits. The refusal comes after the unwinding, not from deep in the recursion. n
// visits within the entry budget happen only on a tree: every visit but the first then reads
// the vertex it came from exactly once, so no edge is repeated, and a finite traversal meets
// no cycle.
struct TreeCheck {
  long long visits_left = 0, entries_left = 0;
  void start(long long n) { visits_left = n, entries_left = 2 * (n - 1); }
  // One visit to a vertex whose list holds `entries`: how many of them the visit may read,
  // all or (once the budget is broken) none.
  template <class Size>
  Size visit(Size entries) {
    --visits_left;
    entries_left -= static_cast<long long>(entries);
    return (visits_left | entries_left) >= 0 ? entries : 0;
  }
  // After the traversal: whether it kept to the budget and visited every vertex.
  bool complete() const { return visits_left == 0 && entries_left >= 0; }
};

[[noreturn]] inline void refuse_not_a_tree(const char* program, long long test) {
  ck::refuse(program, "test " + std::to_string(test) +
                          ": the edges do not form a tree (an edge repeated, a cycle, or a vertex left unconnected)");
}
