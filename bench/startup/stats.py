#!/usr/bin/env python3
"""Figures for run-startup-bench.sh, from hyperfine's JSON exports and plain sample files.

A timed comparison runs in rounds; each round is one hyperfine run of every command, the order
reversed every other round. Within a round each command gets its median; the ratio of a round
is median(A) / median(B); the figure is the median of the rounds' ratios, reported with the
lowest and highest round so that a noisy run shows itself.

  stats.py ratio A B FILE...        -> "ratio lo hi medianA_ms medianB_ms"
  stats.py peer NAME ANCHOR FILE... -> "median_ms ratio" of one command against the anchor
  stats.py perarg N FILE...         -> "us_per_arg lo hi": the launcher's own cost of N more
                                       arguments, ((TN - T0) - (HN - H0)) / N per round, where
                                       T is the launcher and H the hello-world, each run without
                                       (0) and with (N) the extra arguments; the hello-world's
                                       difference is what the system charges for passing them
  stats.py samples A_FILE B_FILE    -> "ratio lo hi medianA medianB" from two files of numbers,
                                       one per line, sample i of A paired with sample i of B
  stats.py gbench FILE              -> "N us_per_arg" for each size of the parse benchmark
"""
import json
import re
import statistics
import sys


def load_round(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    return {r["command"]: statistics.median(r["times"]) for r in data["results"]}


def summary(ratios, a_values, b_values, scale):
    ratio = statistics.median(ratios)
    return "%.4f %.4f %.4f %.4f %.4f" % (ratio, min(ratios), max(ratios),
                                         statistics.median(a_values) * scale,
                                         statistics.median(b_values) * scale)


def cmd_ratio(a, b, files):
    rounds = [load_round(p) for p in files]
    ratios = [r[a] / r[b] for r in rounds]
    print(summary(ratios, [r[a] for r in rounds], [r[b] for r in rounds], 1000.0))


def cmd_peer(name, anchor, files):
    rounds = [load_round(p) for p in files]
    print("%.4f %.4f" % (statistics.median(r[name] for r in rounds) * 1000.0,
                         statistics.median(r[name] / r[anchor] for r in rounds)))


def cmd_perarg(n, files):
    rounds = [load_round(p) for p in files]
    costs = [((r["TN"] - r["T0"]) - (r["HN"] - r["H0"])) / n * 1e6 for r in rounds]
    print("%.4f %.4f %.4f" % (statistics.median(costs), min(costs), max(costs)))


def read_numbers(path):
    with open(path, encoding="utf-8") as f:
        return [float(line) for line in f if line.strip()]


def cmd_samples(a_file, b_file):
    a_values, b_values = read_numbers(a_file), read_numbers(b_file)
    ratios = [x / y for x, y in zip(a_values, b_values)]
    print(summary(ratios, a_values, b_values, 1.0))


def cmd_gbench(path):
    """Google Benchmark JSON: every benchmark named like "Family/N" (N = argument count) gives
    the time of one parse of N arguments; prints the cost per argument of each size (the median
    over repetitions), taking the first family that has the sizes 10, 1000 and 10000."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    to_us = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
    families = {}
    for bench in data.get("benchmarks", []):
        if bench.get("run_type", "iteration") != "iteration":
            continue
        match = re.match(r"^(.*?)/(\d+)(?:/.*)?$", bench["name"])
        if not match:
            continue
        n = int(match.group(2))
        us = bench["real_time"] * to_us[bench.get("time_unit", "ns")]
        families.setdefault(match.group(1), {}).setdefault(n, []).append(us / n)
    for family, sizes in families.items():
        if all(n in sizes for n in (10, 1000, 10000)):
            print("#family %s" % family)
            for n in (10, 1000, 10000):
                print("%d %.6f" % (n, statistics.median(sizes[n])))
            return
    sys.exit("no benchmark family with the sizes 10, 1000 and 10000 in " + path)


def main(argv):
    if len(argv) >= 4 and argv[1] == "ratio":
        cmd_ratio(argv[2], argv[3], argv[4:])
    elif len(argv) >= 5 and argv[1] == "peer":
        cmd_peer(argv[2], argv[3], argv[4:])
    elif len(argv) >= 4 and argv[1] == "perarg":
        cmd_perarg(int(argv[2]), argv[3:])
    elif len(argv) == 4 and argv[1] == "samples":
        cmd_samples(argv[2], argv[3])
    elif len(argv) == 3 and argv[1] == "gbench":
        cmd_gbench(argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
