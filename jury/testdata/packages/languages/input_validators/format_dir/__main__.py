# A Python validator given as a folder: the line's shape, by the module beside it.
import sys

from shape import two_integers

sys.exit(42 if two_integers(sys.stdin.read()) else 43)
