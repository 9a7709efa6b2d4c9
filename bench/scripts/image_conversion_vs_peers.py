#!/usr/bin/env python3
"""Image conversions, ostrel's image converters against the vips command and ImageMagick, in one run.

Four tasks over photographs made for the run (smooth colour fields with grain, 4000 x 3000 by default):
JPEG to PNG, PNG to JPEG at the quality "good" (85), 96-pixel PNG thumbnails of the JPEGs, and one
animated GIF of --gif-count noisier 1200 x 900 photos (the largest frame the converter makes), on one
core. ostrel converts a whole batch in one process, as the program does; `vips copy` and ImageMagick's
`convert` run once per file (vipsthumbnail takes the whole batch, `convert` makes the GIF in one go).
Each task runs --runs times per tool under /usr/bin/time; the table shows the medians of wall-clock
time, CPU time (user + system), peak resident memory (the largest single process) and the bytes
written, and then ostrel's figures divided by each peer's (below 1 is better for ostrel). For the
GIF it also shows the frames' fidelity: the mean PSNR of each frame against its photo. Run through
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
    """Runs `command` (a shell text) under /usr/bin/time; returns (wall s, cpu s, peak KiB, bytes written,
    files written) and leaves the files in `output_dir`."""
    shutil.rmtree(output_dir, ignore_errors=True)
    os.makedirs(output_dir)
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        subprocess.run(["/usr/bin/time", "-o", report.name, "-f", "%e %U %S %M", "bash", "-c", command],
                       check=True, stdout=subprocess.DEVNULL)
        wall, user, system, peak = report.read().split()[-4:]
    names = os.listdir(output_dir)
    written = sum(os.path.getsize(os.path.join(output_dir, n)) for n in names)
    return float(wall), float(user) + float(system), int(peak), written, len(names)


def psnr(tool, output_dir, sources):
    """The mean PSNR of the one GIF in `output_dir` against `sources`."""
    (gif,) = os.listdir(output_dir)
    result = subprocess.run([tool, "psnr", os.path.join(output_dir, gif), *sources], check=True,
                            capture_output=True, text=True)
    return float(result.stdout)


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
    parser.add_argument("--gif-count", type=int, default=5)
    parser.add_argument("--cpu", type=int, default=0, help="the core the GIF task runs on")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="ostrel-image-bench-")
    try:
        inputs = os.path.join(work, "inputs")
        out = os.path.join(work, "out")
        frames = os.path.join(work, "frames")
        subprocess.run([args.tool, "make", inputs, str(args.count), str(args.width), str(args.height)], check=True)
        subprocess.run([args.tool, "make", frames, str(args.gif_count), "1200", "900", "16"], check=True)
        jpegs = sorted(os.path.join(inputs, f) for f in os.listdir(inputs) if f.endswith(".jpg"))
        pngs = sorted(os.path.join(inputs, f) for f in os.listdir(inputs) if f.endswith(".png"))
        photos = sorted(os.path.join(frames, f) for f in os.listdir(frames) if f.endswith(".png"))
        tool = shlex.quote(args.tool)
        o = shlex.quote(out)
        one_core = f"taskset -c {args.cpu}"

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
            (f"GIF of {len(photos)} on one core", 1, {
                "ostrel": f"{one_core} " + " ".join([tool, "gif", o] + [shlex.quote(f) for f in photos]),
                "ImageMagick": f"{one_core} {IMAGEMAGICK} -delay 50 -loop 0 "
                               + " ".join(shlex.quote(f) for f in photos) + f" {o}/photos.gif",
            }),
        ]

        print(f"{args.count} pictures of {args.width} x {args.height}, median of {args.runs} runs; "
              f"ratios are ostrel's figure over the peer's (below 1: ostrel is faster, leaner, smaller)\n")
        header = (f"{'task':<26}{'tool':<13}{'wall s':>8}{'cpu s':>8}{'peak MiB':>10}{'out MiB':>9}{'PSNR':>7}"
                  f"{'wall x':>8}{'cpu x':>8}{'peak x':>8}{'bytes x':>9}")
        print(header)
        print("-" * len(header))
        for title, expected, commands in tasks:
            results = {}
            for name, command in commands.items():
                runs = []
                fidelity = []
                for _ in range(args.runs):
                    runs.append(measure(command, out))
                    if title.startswith("GIF"):
                        fidelity.append(psnr(args.tool, out, photos))
                written = {r[4] for r in runs}
                if written != {expected}:
                    raise SystemExit(f"{name} wrote {written} files for '{title}', expected {expected}")
                figures = tuple(statistics.median(r[i] for r in runs) for i in range(4))
                results[name] = figures + (statistics.median(fidelity) if fidelity else None,)
            ours_figures = results["ostrel"]
            for name, (wall, cpu, peak, size, quality) in results.items():
                shown = f"{quality:>7.2f}" if quality is not None else f"{'':>7}"
                line = f"{title:<26}{name:<13}{wall:>8.2f}{cpu:>8.2f}{peak / 1024:>10.1f}{size / 2**20:>9.2f}{shown}"
                if name != "ostrel":
                    line += "".join(f"{ours_figures[i] / figure:>{width}.2f}"
                                    for i, (figure, width) in enumerate(zip((wall, cpu, peak, size), (8, 8, 8, 9))))
                print(line)
            print()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
