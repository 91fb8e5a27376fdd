# "n" on the first line (1 to 10), then n integers of at most 100 in absolute value on one line.
import re
import sys

text = sys.stdin.read()
m = re.fullmatch(r"([1-9][0-9]*)\n(-?(?:0|[1-9][0-9]*)(?: -?(?:0|[1-9][0-9]*))*)\n", text)
if not m:
    print("not n and a line of integers", file=sys.stderr)
    sys.exit(43)
n = int(m.group(1))
values = [int(v) for v in m.group(2).split(" ")]
if not 1 <= n <= 10 or len(values) != n or any(abs(v) > 100 or str(v) == "-0" for v in values):
    print("n out of range, a count other than n, or a value beyond 100", file=sys.stderr)
    sys.exit(43)
sys.exit(42)
