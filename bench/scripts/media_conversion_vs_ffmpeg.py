#!/usr/bin/env python3
"""Media conversions, ostrel's video converter against the ffmpeg command, in one run.

The clip is made for the run by ffmpeg: --seconds (10 by default) of 1920 x 1080 moving test
pictures at 30 frames a second, H.264 (x264, medium) with AAC sound, in a QuickTime file. Four tasks,
each with the settings ostrel uses: MP4 (the streams copied into MP4 with the index first), 720p
(H.264 at quality 20, preset medium, 4:2:0, the AAC copied), M4A (the AAC copied) and GIF (the first
15 seconds at 10 frames a second, 480 pixels wide, a palette of its own for every frame). Each task
runs --runs times per tool, the tools taking turns, under /usr/bin/time; the table shows the medians
of wall-clock time, CPU time (user + system) and peak resident memory, and ostrel's figure divided by
ffmpeg's (below 1 is ostrel ahead). Run through bench/scripts/media_conversion_vs_ffmpeg.
"""

import argparse
import os
import shlex
import shutil
import subprocess
import tempfile

from peers import interleaved, load_average, medians, ratio

FFMPEG = "ffmpeg -hide_banner -loglevel error -nostdin -y"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True, help="build/bench/bench/media_convert_bench")
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="ostrel-media-bench-")
    try:
        clip = os.path.join(work, "clip.mov")
        out = os.path.join(work, "out")
        subprocess.run(f"{FFMPEG} -f lavfi -i testsrc2=s=1920x1080:r=30:d={args.seconds} "
                       f"-f lavfi -i sine=f=440:d={args.seconds}:sample_rate=48000 -ac 2 "
                       f"-c:v libx264 -preset medium -pix_fmt yuv420p -c:a aac -b:a 128k {shlex.quote(clip)}",
                       shell=True, check=True)
        tool = shlex.quote(args.tool)
        c = shlex.quote(clip)
        o = shlex.quote(out)

        def ours(task):
            return f"{tool} {task} {o} {c}"

        gif_filters = ("fps=10,scale=480:270,split[a][b];[b]palettegen=stats_mode=single[p];"
                       "[a][p]paletteuse=new=1")
        tasks = [
            ("to MP4 (copied)", {
                "ostrel": ours("mp4"),
                "ffmpeg": f"{FFMPEG} -i {c} -map 0:v -map 0:a -c copy -movflags +faststart {o}/clip.mp4",
            }),
            ("to 720p", {
                "ostrel": ours("720p"),
                "ffmpeg": f"{FFMPEG} -i {c} -map 0:v -map 0:a -vf scale=1280:720:out_range=tv,format=yuv420p "
                          f"-c:v libx264 -crf 20 -preset medium -c:a copy -movflags +faststart {o}/clip.mp4",
            }),
            ("to M4A", {
                "ostrel": ours("m4a"),
                "ffmpeg": f"{FFMPEG} -i {c} -vn -c:a copy -movflags +faststart {o}/clip.m4a",
            }),
            ("to GIF", {
                "ostrel": ours("gif"),
                "ffmpeg": f"{FFMPEG} -t 15 -i {c} -an -vf '{gif_filters}' -loop 0 {o}/clip.gif",
            }),
        ]

        print(f"a {args.seconds}-second 1920 x 1080 H.264 + AAC clip, median of {args.runs} runs taking turns, "
              f"load {load_average():.1f} at the start; ratios are ostrel's figure over ffmpeg's\n")
        header = f"{'task':<18}{'tool':<9}{'wall s':>8}{'cpu s':>8}{'peak MiB':>10}{'wall x':>8}{'cpu x':>8}{'peak x':>8}"
        print(header)
        print("-" * len(header))
        for title, commands in tasks:
            results = {}
            for name, runs in interleaved(commands, args.runs, out).items():
                if {r[4] for r in runs} != {1}:
                    raise SystemExit(f"{name} did not write one file for '{title}'")
                results[name] = medians(runs)[:3]
            ours = results["ostrel"]
            for name, (wall, cpu, peak) in results.items():
                line = f"{title:<18}{name:<9}{wall:>8.2f}{cpu:>8.2f}{peak / 1024:>10.1f}"
                if name != "ostrel":
                    line += f"{ratio(ours[0], wall):>8}{ratio(ours[1], cpu):>8}{ratio(ours[2], peak):>8}"
                print(line)
            print()
        print(f"load {load_average():.1f} at the end")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
