# The interactor: interactor INPUT ANSWER FEEDBACK_DIR; the submission's questions on stdin, the
# answers on stdout. Accepts once the number is found within {{queries}} questions.
import sys

hidden = int(open(sys.argv[1]).read())
feedback = sys.argv[3]


def verdict(code, message):
    with open(feedback + "judgemessage.txt", "w") as f:
        f.write(message + "\n")
    sys.exit(code)


for asked in range(1, {{queries}} + 1):
    line = sys.stdin.readline()
    words = line.split()
    if len(words) != 2 or words[0] != "?" or not words[1].lstrip("-").isdigit():
        verdict(43, "question %d is not \"? y\": %r" % (asked, line))
    y = int(words[1])
    if y == hidden:
        print("correct", flush=True)
        if sys.stdin.read().strip():
            verdict(43, "output after the number was found")
        verdict(42, "found after %d questions" % asked)
    print("higher" if hidden > y else "lower", flush=True)
verdict(43, "not found within {{queries}} questions")
