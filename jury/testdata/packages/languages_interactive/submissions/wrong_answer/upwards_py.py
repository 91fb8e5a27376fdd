# Asks 1, 2, 3, ...: over the question limit once the number is above it.
y = 1
while True:
    print("?", y, flush=True)
    if input().strip() == "correct":
        break
    y += 1
