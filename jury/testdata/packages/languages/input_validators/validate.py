# One line "a b", each an integer from -{{max_value}} to {{max_value}} without leading zeros.
import re
import sys

LIMIT = {{max_value}}
text = sys.stdin.read()
m = re.fullmatch(r"(-?(?:0|[1-9][0-9]*)) (-?(?:0|[1-9][0-9]*))\n", text)
if not m or any(v == "-0" for v in m.groups()):
    print("not one line of two integers", file=sys.stderr)
    sys.exit(43)
if any(abs(int(v)) > LIMIT for v in m.groups()):
    print("a value beyond", LIMIT, file=sys.stderr)
    sys.exit(43)
sys.exit(42)
