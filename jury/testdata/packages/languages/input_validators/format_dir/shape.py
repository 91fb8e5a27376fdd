def two_integers(text):
    if not text.endswith("\n") or text.count("\n") != 1:
        return False
    words = text[:-1].split(" ")
    return len(words) == 2 and all(w.lstrip("-").isdigit() for w in words)
