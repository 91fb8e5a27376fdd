// What ck_launch reports about the program it started (one fixed-size write to a pipe).
#pragma once

namespace ck {

struct UsageRecord {
  int raw_status;     // as from wait4
  long user_usec;
  long system_usec;
  long peak_rss_kib;  // the program's own maximum resident set size
  long wall_nsec;     // from the launcher's fork to the program's end
};

}  // namespace ck
