# One line: the hidden number, from 1 to {{max_n}}.
import re
import sys

text = sys.stdin.read()
ok = re.fullmatch(r"[1-9][0-9]*\n", text) is not None and int(text) <= {{max_n}}
sys.exit(42 if ok else 43)
