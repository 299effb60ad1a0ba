#!/usr/bin/env python3
"""Makes the stand-in voice pack: every clip name the table can build, spoken by espeak-ng.

    make-voices.py <voice-pack folder> [--jobs N]     (N defaults to $JOBS, else the processors)

A clip is v<group><variant><gender><style><suffix>.wav. Both groups speak Mandarin (espeak-ng
"cmn-latn-pinyin"): "00" calls the tiles by their standard names, "27", the dialect voices the
table starts every hand with, by the northern table names (幺鸡, 饼, the winds without 风).
Variants "10".."40" are four voices per gender, made by espeak-ng's voice variants, pitch and
speed. Gender 0 speaks with style 2, gender 1 with style 3, as the player profiles pair them.
A profile with any other voice finds no clip and stays silent.

Generating takes a while, so the finished pack is kept in a cache folder keyed by a hash of
this script and the tools' versions ($HOVK_VOICE_CACHE, else $XDG_CACHE_HOME/hovk-voices, else
~/.cache/hovk-voices); the voice-pack folder then only gets copies of it, so that nothing
done to a staged clip can change the cache.
"""
import argparse
import fcntl
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

# espeak-ng's Mandarin dictionary lacks most characters, so the clips are spoken from pinyin with
# tone numbers (5 the neutral tone).
LANGUAGE = "cmn-latn-pinyin"
GROUPS = ("00", "27")
# (espeak-ng voice variant, pitch 0..99, words per minute) for variants "10".."40".
VOICES = {
    0: [("f2", 72, 165), ("f3", 62, 150), ("f4", 82, 175), ("f5", 55, 160)],
    1: [("m1", 42, 160), ("m3", 30, 150), ("m4", 52, 170), ("m7", 36, 180)],
}
STYLE_OF_GENDER = {0: 2, 1: 3}

NUMBERS = [("一", "yi1"), ("二", "er4"), ("三", "san1"), ("四", "si4"), ("五", "wu3"), ("六", "liu4"), ("七", "qi1"),
           ("八", "ba1"), ("九", "jiu3")]
HONOURS = [("东风", "dong1 feng1"), ("南风", "nan2 feng1"), ("西风", "xi1 feng1"), ("北风", "bei3 feng1"),
           ("红中", "hong2 zhong1"), ("发财", "fa1 cai2"), ("白板", "bai2 ban3")]
WIN = ("和了", "hu2 le5")
# The hand types a win can be announced with, by variant "01".."06".
HU_VARIANTS = [("穷和", "qiong2 hu2"), ("宝中宝", "bao3 zhong1 bao3"), ("宝夹", "bao3 jia1"), ("摸宝", "mo1 bao3"),
               ("夹", "jia1"), ("摸夹", "mo1 jia1")]
# The quick phrases of the two lists, by phrase number (entry n - 1 is phrase n).
PHRASES_1 = [
    ("大家好，很高兴见到各位", "da4 jia1 hao3, hen3 gao1 xing4 jian4 dao4 ge4 wei4"),
    ("快点吧，我等得花儿都谢了", "kuai4 dian3 ba5, wo3 deng3 de5 hua1 er2 dou1 xie4 le5"),
    ("不要走，决战到天亮", "bu2 yao4 zou3, jue2 zhan4 dao4 tian1 liang4"),
    ("你的牌打得也太好了", "ni3 de5 pai2 da3 de5 ye3 tai4 hao3 le5"),
    ("不好意思，我要先走了", "bu4 hao3 yi4 si5, wo3 yao4 xian1 zou3 le5"),
    ("和你合作真是太愉快了", "he2 ni3 he2 zuo4 zhen1 shi4 tai4 yu2 kuai4 le5"),
    ("再来一局吧", "zai4 lai2 yi4 ju2 ba5"),
    ("今天手气真好", "jin1 tian1 shou3 qi4 zhen1 hao3"),
    ("别着急，慢慢来", "bie2 zhao2 ji2, man4 man4 lai2"),
    ("下次再见", "xia4 ci4 zai4 jian4"),
]
PHRASES_2 = [
    ("你好", "ni3 hao3"),
    ("快点出牌呀", "kuai4 dian3 chu1 pai2 ya5"),
    ("哎呀，又被碰了", "ai1 ya5, you4 bei4 peng4 le5"),
    ("这牌真好", "zhe4 pai2 zhen1 hao3"),
    ("谢谢", "xie4 xie5"),
    ("打错了", "da3 cuo4 le5"),
    ("不好意思", "bu4 hao3 yi4 si5"),
    ("再见", "zai4 jian4"),
    ("加油", "jia1 you2"),
    ("厉害", "li4 hai5"),
]


# The dialect's names where they differ: the winds said alone, dots called 饼, the one of
# bamboo 幺鸡.
DIALECT_HONOURS = [("东", "dong1"), ("南", "nan2"), ("西", "xi1"), ("北", "bei3")] + HONOURS[4:]
DIALECT_SUITS = (("2", ("条", "tiao2")), ("8", ("万", "wan4")), ("4", ("饼", "bing3")))
STANDARD_SUITS = (("2", ("条", "tiao2")), ("8", ("万", "wan4")), ("4", ("筒", "tong3")))


def lines(group):
    """Every suffix the table builds, with its words as (characters, pinyin)."""
    said = {}
    dialect = group == "27"
    # A discarded tile: voice suit (1 honours, 2 bamboo, 8 characters, 4 dots) and rank.
    for rank, words in enumerate(DIALECT_HONOURS if dialect else HONOURS, 1):
        said[f"1{rank}"] = words
    for digit, suit in DIALECT_SUITS if dialect else STANDARD_SUITS:
        for rank, number in enumerate(NUMBERS, 1):
            said[f"{digit}{rank}"] = (number[0] + suit[0], number[1] + " " + suit[1])
    if dialect:
        said["21"] = ("幺鸡", "yao1 ji1")
    # A flower has voice suit 0; ranks 1..5 share their names with the claim clips below.
    for rank in range(6, 9):
        said[f"0{rank}"] = ("花", "hua1")
    # Claims: chi, peng, kong, ting (also an added kong of the Red dragon), an added kong of
    # the special tile, and the win with or without its hand type.
    said.update({"01": ("吃", "chi1"), "02": ("碰", "peng4"), "03": ("杠", "gang4"), "04": ("听", "ting1"),
                 "05": ("杠", "gang4"), "09": WIN})
    for variant, (name, pinyin) in enumerate(HU_VARIANTS, 1):
        said[f"09{variant:02d}"] = (WIN[0] + "，" + name, WIN[1] + ", " + pinyin)
    # Quick phrases: heard from another player (list 1 or 2) and said by the own player (list 2).
    for n, words in enumerate(PHRASES_1, 1):
        said[f"0010{n}"] = words
    for n, words in enumerate(PHRASES_2, 1):
        said[f"0020{n}"] = words
        said[f"a{n}"] = words
    return said


def clips():
    """(file name, language, variant, pitch, speed, words) for the whole pack."""
    out = []
    for group in GROUPS:
        said = lines(group)
        for gender, voices in VOICES.items():
            for index, (variant, pitch, speed) in enumerate(voices):
                prefix = f"v{group}{(index + 1) * 10}{gender}{STYLE_OF_GENDER[gender]}"
                for suffix, (_, pinyin) in said.items():
                    out.append((f"{prefix}{suffix}.wav", LANGUAGE, variant, pitch, speed, pinyin))
    return out


def tool_version(command):
    try:
        return subprocess.run(command, capture_output=True, text=True, check=False).stdout
    except OSError:
        return ""


def cache_key():
    digest = hashlib.sha256()
    with open(__file__, "rb") as script:
        digest.update(script.read())
    digest.update(tool_version(["espeak-ng", "--version"]).encode())
    digest.update(tool_version(["sox", "--version"]).encode())
    return digest.hexdigest()[:16]


def cache_root():
    if os.environ.get("HOVK_VOICE_CACHE"):
        return os.environ["HOVK_VOICE_CACHE"]
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "hovk-voices")


def speak(folder, clip):
    name, language, variant, pitch, speed, words = clip
    raw = os.path.join(folder, name + ".espeak")
    subprocess.run(["espeak-ng", "-v", f"{language}+{variant}", "-p", str(pitch), "-s", str(speed), "-w", raw, words],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Trim the silence espeak-ng leaves around the words, soften the start, even the level.
    subprocess.run(["sox", "-V1", "-t", "wav", raw, "-r", "16000", "-c", "1", "-b", "16", os.path.join(folder, name),
                    "silence", "1", "0.02", "0.5%", "reverse", "silence", "1", "0.02", "0.5%", "reverse",
                    "fade", "q", "0.01", "gain", "-n", "-3"], check=True)
    os.remove(raw)


def generate(folder, jobs):
    pack = clips()
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        list(pool.map(lambda clip: speak(folder, clip), pack))
    return len(pack)


def cached_pack(jobs):
    """The folder of a complete pack in the cache, made first when it is missing."""
    root = cache_root()
    final = os.path.join(root, cache_key())
    if os.path.exists(os.path.join(final, ".complete")):
        return final, False
    os.makedirs(root, exist_ok=True)
    # ./run test builds two trees at once: the second waits for the first one's pack rather
    # than making the same one beside it.
    with open(os.path.join(root, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.exists(os.path.join(final, ".complete")):
            return final, False
        return make_pack(root, final, jobs)


def make_pack(root, final, jobs):
    work = tempfile.mkdtemp(prefix="making-", dir=root)
    try:
        started = time.monotonic()
        count = generate(work, jobs)
        print(f"voices: {count} clips in {time.monotonic() - started:.1f} s with {jobs} jobs", flush=True)
        open(os.path.join(work, ".complete"), "w").close()
        try:
            os.rename(work, final)
        except OSError:
            # Another build finished the same pack first; theirs is as good as ours.
            shutil.rmtree(work, ignore_errors=True)
    except BaseException:
        shutil.rmtree(work, ignore_errors=True)
        raise
    return final, True


def stage(pack, target):
    os.makedirs(target, exist_ok=True)
    for name in os.listdir(pack):
        if not name.endswith(".wav"):
            continue
        source, destination = os.path.join(pack, name), os.path.join(target, name)
        if os.path.exists(destination):
            os.remove(destination)
        shutil.copyfile(source, destination)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("target")
    # ./run passes the build's job count on; the machine may be shared.
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("JOBS") or os.cpu_count() or 1))
    args = parser.parse_args()
    try:
        pack, made = cached_pack(max(1, args.jobs))
    except OSError as error:
        # No usable cache folder: make the pack straight into the target.
        print(f"voices: no cache ({error}); making the pack in place", file=sys.stderr)
        os.makedirs(args.target, exist_ok=True)
        generate(args.target, max(1, args.jobs))
        return
    stage(pack, args.target)
    if not made:
        print(f"voices: taken from the cache {pack}", flush=True)


if __name__ == "__main__":
    main()
