#!/usr/bin/env python3
"""Image conversions, ostrel's image converter against the vips command and ImageMagick, in one run.

Three tasks over photographs made for the run (smooth colour fields with grain, 4000 x 3000 by default):
JPEG to PNG, PNG to JPEG at the quality "good" (85), and 96-pixel PNG thumbnails of the JPEGs. ostrel
converts a whole batch in one process, as the program does; `vips copy` and ImageMagick's `convert`
run once per file (vipsthumbnail takes the whole batch). Each task runs --runs times per tool under
/usr/bin/time; the table shows the medians of wall-clock time, CPU time (user + system) and peak resident
memory (the largest single process), and each peer's figure divided by ostrel's. Run through
bench/scripts/image_conversion_vs_peers.
"""

import argparse
import os
import shlex
import shutil
import statistics
import subprocess
import tempfile

IMAGEMAGICK = "/usr/bin/convert"  # /usr/local/bin may hold a stand-in of that name


def measure(command, output_dir):
    """Runs `command` (a shell text) under /usr/bin/time; returns (wall s, cpu s, peak KiB, files written)."""
    shutil.rmtree(output_dir, ignore_errors=True)
    os.makedirs(output_dir)
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        subprocess.run(["/usr/bin/time", "-o", report.name, "-f", "%e %U %S %M", "bash", "-c", command],
                       check=True, stdout=subprocess.DEVNULL)
        wall, user, system, peak = report.read().split()[-4:]
    return float(wall), float(user) + float(system), int(peak), len(os.listdir(output_dir))


def loop(files, body):
    """A shell loop running `body` for each file, with $f the file and $n its name without extension."""
    quoted = " ".join(shlex.quote(f) for f in files)
    return f'for f in {quoted}; do n=$(basename "${{f%.*}}"); {body}; done'


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True, help="build/bench/bench/image_convert_bench")
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--width", type=int, default=4000)
    parser.add_argument("--height", type=int, default=3000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="ostrel-image-bench-")
    try:
        inputs = os.path.join(work, "inputs")
        out = os.path.join(work, "out")
        subprocess.run([args.tool, "make", inputs, str(args.count), str(args.width), str(args.height)], check=True)
        jpegs = sorted(os.path.join(inputs, f) for f in os.listdir(inputs) if f.endswith(".jpg"))
        pngs = sorted(os.path.join(inputs, f) for f in os.listdir(inputs) if f.endswith(".png"))
        tool = shlex.quote(args.tool)
        o = shlex.quote(out)

        def ours(*words, files):
            return " ".join([tool, *words, o] + [shlex.quote(f) for f in files])

        tasks = [
            (f"{len(jpegs)} JPEG to PNG", len(jpegs), {
                "ostrel": ours("convert", "png", files=jpegs),
                "vips": loop(jpegs, f'vips copy "$f" {o}/"$n".png'),
                "ImageMagick": loop(jpegs, f'{IMAGEMAGICK} "$f" {o}/"$n".png'),
            }),
            (f"{len(pngs)} PNG to JPEG (85)", len(pngs), {
                "ostrel": ours("convert", "jpeg", files=pngs),
                "vips": loop(pngs, f'vips copy "$f" {o}/"$n".jpg[Q=85]'),
                "ImageMagick": loop(pngs, f'{IMAGEMAGICK} "$f" -quality 85 {o}/"$n".jpg'),
            }),
            (f"{len(jpegs)} thumbnails of 96 px", len(jpegs), {
                "ostrel": ours("thumbnail", "96", files=jpegs),
                "vips": f"vipsthumbnail --size 96 -o {o}/%s.png " + " ".join(shlex.quote(f) for f in jpegs),
                "ImageMagick": loop(jpegs, f'{IMAGEMAGICK} -define jpeg:size=192x192 "$f" -thumbnail 96x96 {o}/"$n".png'),
            }),
        ]

        print(f"{args.count} pictures of {args.width} x {args.height}, median of {args.runs} runs; "
              f"ratios are the peer's figure over ostrel's\n")
        header = f"{'task':<26}{'tool':<13}{'wall s':>8}{'cpu s':>8}{'peak MiB':>10}{'wall x':>8}{'cpu x':>8}{'peak x':>8}"
        print(header)
        print("-" * len(header))
        for title, expected, commands in tasks:
            results = {}
            for name, command in commands.items():
                runs = [measure(command, out) for _ in range(args.runs)]
                written = {r[3] for r in runs}
                if written != {expected}:
                    raise SystemExit(f"{name} wrote {written} files for '{title}', expected {expected}")
                results[name] = tuple(statistics.median(r[i] for r in runs) for i in range(3))
            base = results["ostrel"]
            for name, (wall, cpu, peak) in results.items():
                print(f"{title:<26}{name:<13}{wall:>8.2f}{cpu:>8.2f}{peak / 1024:>10.1f}"
                      f"{wall / base[0]:>8.2f}{cpu / base[1]:>8.2f}{peak / base[2]:>8.2f}")
            print()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
