# Run on PyPy: submissions.yaml names its language.
import sys

a, b = map(int, sys.stdin.read().split())
print(a + b)
