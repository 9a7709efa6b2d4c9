#!/usr/bin/env python3
"""Image conversions, ostrel's image converters against the vips command and ImageMagick, in one run.

Six tasks over photographs made for the run (smooth colour fields with grain, 4000 x 3000 by default):
JPEG to PNG, PNG to JPEG at the quality "good" (85), 96-pixel PNG thumbnails of the JPEGs, the JPEGs
each under 2 MB (ostrel's "Max file size" against ImageMagick's `-define jpeg:extent`), one PDF of all
the JPEGs, and one animated GIF of --gif-count noisier 1200 x 900 photos (the largest frame the
converter makes) on one core. ostrel converts a whole batch in one process, as the program does; `vips
copy` and ImageMagick's `convert` run once per file (vipsthumbnail takes the whole batch, `convert`
makes the PDF and the GIF in one go). ImageMagick makes its PDF under Debian's policy with the PDF
coder allowed and room on disk for its pixel cache, through a private mount of the policy file
(`unshare -rm`). Each task runs --runs times per tool, the tools taking turns, under /usr/bin/time;
the table shows the medians of wall-clock time, CPU time (user + system), peak resident memory (the
largest single process) and the bytes written, with the mean PSNR of the pictures against their
sources where that tells the fidelity (the sizes and the GIF), and then ostrel's figures divided by
each peer's (below 1 is better for ostrel). Run through bench/scripts/image_conversion_vs_peers.
"""

import argparse
import os
import shlex
import shutil
import statistics
import subprocess
import tempfile

from peers import interleaved, load_average, medians, ratio

IMAGEMAGICK = "/usr/bin/convert"  # /usr/local/bin may hold a stand-in of that name
IMAGEMAGICK_POLICY = "/etc/ImageMagick-6/policy.xml"


def pictures(output_dir):
    """The pictures in `output_dir`, sorted, hidden files left out."""
    return sorted(os.path.join(output_dir, n) for n in os.listdir(output_dir) if not n.startswith("."))


def gif_psnr(tool, output_dir, sources):
    """The mean PSNR of the one GIF in `output_dir` against `sources`."""
    (gif,) = pictures(output_dir)
    result = subprocess.run([tool, "psnr", gif, *sources], check=True, capture_output=True, text=True)
    return float(result.stdout)


def pictures_psnr(tool, output_dir, sources):
    """The mean PSNR of the pictures in `output_dir` against `sources`, both in name order."""
    made = pictures(output_dir)
    if len(made) != len(sources):
        return None
    values = [float(subprocess.run([tool, "psnr-picture", m, s], check=True, capture_output=True, text=True).stdout)
              for m, s in zip(made, sources)]
    return statistics.mean(values)


def open_policy(work):
    """A copy of ImageMagick's policy with the PDF coder allowed and a disk cache large enough, and the
    command prefix that gives it to one command; None when no private mount can be made here."""
    if not os.path.exists(IMAGEMAGICK_POLICY):
        return None
    with open(IMAGEMAGICK_POLICY) as f:
        policy = f.read()
    policy = policy.replace('<policy domain="coder" rights="none" pattern="PDF" />', "")
    policy = policy.replace('name="disk" value="1GiB"', 'name="disk" value="64GiB"')
    path = os.path.join(work, "policy.xml")
    with open(path, "w") as f:
        f.write(policy)
    probe = subprocess.run(["unshare", "-rm", "true"], capture_output=True)
    if probe.returncode != 0:
        return None
    return lambda command: (f"unshare -rm sh -c {shlex.quote(f'mount --bind {path} {IMAGEMAGICK_POLICY} && {command}')}")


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
    parser.add_argument("--limit", type=int, default=2_000_000, help="bytes each JPEG is fitted under")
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
        policy = open_policy(work)

        def ours(*words, files):
            return " ".join([tool, *words, o] + [shlex.quote(f) for f in files])

        pdf_peers = {}
        if policy:
            pdf_peers["ImageMagick"] = policy(f"{IMAGEMAGICK} " + " ".join(shlex.quote(f) for f in jpegs)
                                              + f" {o}/photos.pdf")
        sizes = f"{args.limit / 1e6:g} MB"
        tasks = [
            (f"{len(jpegs)} JPEG to PNG", len(jpegs), None, {
                "ostrel": ours("convert", "png", files=jpegs),
                "vips": loop(jpegs, f'vips copy "$f" {o}/"$n".png'),
                "ImageMagick": loop(jpegs, f'{IMAGEMAGICK} "$f" {o}/"$n".png'),
            }),
            (f"{len(pngs)} PNG to JPEG (85)", len(pngs), None, {
                "ostrel": ours("convert", "jpeg", files=pngs),
                "vips": loop(pngs, f'vips copy "$f" {o}/"$n".jpg[Q=85]'),
                "ImageMagick": loop(pngs, f'{IMAGEMAGICK} "$f" -quality 85 {o}/"$n".jpg'),
            }),
            (f"{len(jpegs)} thumbnails of 96 px", len(jpegs), None, {
                "ostrel": ours("thumbnail", "96", files=jpegs),
                "vips": f"vipsthumbnail --size 96 -o {o}/%s.png " + " ".join(shlex.quote(f) for f in jpegs),
                "ImageMagick": loop(jpegs, f'{IMAGEMAGICK} -define jpeg:size=192x192 "$f" -thumbnail 96x96 {o}/"$n".png'),
            }),
            (f"{len(jpegs)} JPEG under {sizes}", len(jpegs), lambda: pictures_psnr(args.tool, out, jpegs), {
                "ostrel": ours("fit", str(args.limit), files=jpegs),
                "ImageMagick": loop(jpegs, f'{IMAGEMAGICK} "$f" -define jpeg:extent={args.limit} {o}/"$n".jpg'),
            }),
            (f"one PDF of {len(jpegs)} JPEG", 1, None, {"ostrel": ours("pdf", files=jpegs), **pdf_peers}),
            (f"GIF of {len(photos)} on one core", 1, lambda: gif_psnr(args.tool, out, photos), {
                "ostrel": f"{one_core} " + " ".join([tool, "gif", o] + [shlex.quote(f) for f in photos]),
                "ImageMagick": f"{one_core} {IMAGEMAGICK} -delay 50 -loop 0 "
                               + " ".join(shlex.quote(f) for f in photos) + f" {o}/photos.gif",
            }),
        ]

        print(f"{args.count} pictures of {args.width} x {args.height}, median of {args.runs} runs taking turns, "
              f"load {load_average():.1f} at the start; ratios are ostrel's figure over the peer's "
              f"(below 1: ostrel is faster, leaner, smaller)\n")
        header = (f"{'task':<26}{'tool':<13}{'wall s':>8}{'cpu s':>8}{'peak MiB':>10}{'out MiB':>9}{'PSNR':>7}"
                  f"{'wall x':>8}{'cpu x':>8}{'peak x':>8}{'bytes x':>9}")
        print(header)
        print("-" * len(header))
        for title, expected, fidelity, commands in tasks:
            runs = interleaved(commands, args.runs, out, (lambda name, figures: fidelity()) if fidelity else None)
            results = {}
            for name, figures in runs.items():
                written = {r[4] for r in figures}
                if written != {expected}:
                    raise SystemExit(f"{name} wrote {written} files for '{title}', expected {expected}")
                m = medians(figures)
                results[name] = (m[0], m[1], m[2], m[3], m[5] if fidelity else None)
            base = results["ostrel"]
            for name, (wall, cpu, peak, size, quality) in results.items():
                shown = f"{quality:>7.2f}" if quality is not None else f"{'':>7}"
                line = f"{title:<26}{name:<13}{wall:>8.2f}{cpu:>8.2f}{peak / 1024:>10.1f}{size / 2**20:>9.2f}{shown}"
                if name != "ostrel":
                    line += "".join(f"{ratio(base[i], figure):>{width}}"
                                    for i, (figure, width) in enumerate(zip((wall, cpu, peak, size), (8, 8, 8, 9))))
                print(line)
            if title.startswith("one PDF") and not pdf_peers:
                print(f"{'':<26}(ImageMagick left out: no private mount to allow its PDF coder here)")
            print()
        print(f"load {load_average():.1f} at the end")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
