#!/usr/bin/env python3
"""Writes the quick-phrase file chat.ini (GBK) from the phrase lists the voice pack speaks.

    make-chat-ini.py <chat.ini>

The lists live in make-voices.py alone: a phrase number means the same words in the file and in
the clips v...0010<n>, v...0020<n> and v...a<n>, so both are made from one list.
"""
import importlib.util
import os
import sys


def voice_script():
    sys.dont_write_bytecode = True  # leave no cache behind in the source tree
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-voices.py")
    spec = importlib.util.spec_from_file_location("make_voices", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def chat_ini(lists):
    lines = []
    for number, phrases in enumerate(lists, 1):
        lines.append(f"[Phrase{number}]")
        lines.append(f"num={len(phrases)}")
        lines.extend(f"{n}={words}" for n, (words, _) in enumerate(phrases, 1))
    # CR LF, as the profile-string functions write a file of their own.
    return "".join(line + "\r\n" for line in lines).encode("gbk")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[2].strip())
    voices = voice_script()
    content = chat_ini([voices.PHRASES_1, voices.PHRASES_2])
    target = sys.argv[1]
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    # Written beside the target and renamed, so that an interrupted build leaves no half file.
    partial = target + ".partial"
    with open(partial, "wb") as out:
        out.write(content)
    os.replace(partial, target)


if __name__ == "__main__":
    main()
