// prime_guess_sieve: finds the hidden prime x by learning x mod 1000, then x mod 1001, asking
// only residues that some prime up to 1,000,000 takes (with the confirmed residue modulo
// 1000, for the second modulus); the one prime with both residues is found in the sieve.
// Only a reply of exactly 1 is a yes. All arithmetic is 64-bit.
// Cost: 2 to 613 queries; a 1,000,001-bit sieve and a map with one entry per prime (78,498).
// Streams unsynchronised and untied. Tested through the judge by prime_guess_test.
#include <bitset>
#include <iostream>
#include <map>
#include <utility>

#include "big_stack.h"

using ll = long long;

static std::bitset<1000001> erat;               // bit i set: i is composite
static std::bitset<1000> mask;                  // bit r set: some prime is r mod 1000
static std::map<std::pair<ll, ll>, ll> cnt;     // (p mod 1000, p mod 1001) -> primes p

static ll count(ll r, ll t) {
  const auto it = cnt.find({r, t});
  return it == cnt.end() ? 0 : it->second;
}

static void solve() {
  // The bounds are compared as doubles against 1e6; every value is an exact integer there.
  for (ll i = 2; i <= 1e6; ++i)
    if (!erat[i] && i * i <= 1e6)
      for (ll j = i * i; j <= 1e6; j += i) erat[j] = true;
  for (ll i = 2; i <= 1000000; ++i)
    if (!erat[i]) {
      ++cnt[{i % 1000, i % 1001}];
      mask[i % 1000] = true;
    }
  // A reply is a yes only when it is exactly 1; a failed read leaves 0.
  ll r1 = -1, t1 = -1;
  for (ll r = 0; r < 1000; ++r) {
    if (!mask[r]) continue;
    std::cout << "? " << 1000 << ' ' << r << '\n' << std::flush;
    ll v = 0;
    std::cin >> v;
    if (v == 1) {
      r1 = r;
      break;
    }
  }
  // With r1 = -1 no pair counts, so nothing is asked and t1 stays -1.
  for (ll t = 0; t <= 1000; ++t) {
    if (count(r1, t) == 0) continue;
    std::cout << "? " << 1001 << ' ' << t << '\n' << std::flush;
    ll v = 0;
    std::cin >> v;
    if (v == 1) {
      t1 = t;
      break;
    }
  }
  for (ll k = 2; k <= 1000000; ++k)
    if (!erat[k] && k % 1000 == r1 && k % 1001 == t1) {
      std::cout << "! " << k << '\n' << std::flush;
      break;
    }
}

static int body() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  solve();
  return 0;
}

int main() { return ck::run_with_big_stack(body); }
