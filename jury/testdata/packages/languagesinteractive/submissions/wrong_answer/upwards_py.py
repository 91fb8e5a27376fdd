# Asks 1, 2, 3, ...: over the question limit once the number is above it (then the interactor
# has stopped answering, and it ends).
import sys

y = 1
while True:
    print("?", y, flush=True)
    reply = sys.stdin.readline().strip()
    if reply in ("correct", ""):
        break
    y += 1
