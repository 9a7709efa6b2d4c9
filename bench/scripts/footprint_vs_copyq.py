#!/usr/bin/env python3
"""The tray program's footprint, ostrel against CopyQ, measured in one run on the X display of $DISPLAY.

Start to tray icon: a system tray of our own (tray_probe) notes when each program asks for its icon to
be docked, timed from the moment the program is started. Then, the program idle for a while: its
resident memory (VmRSS of the program and anything it started) and the shared libraries mapped into it.
Then a picture is copied (a PNG screenshot, offered by the clipboard owner helper as image/png) and,
once the program has recorded it and idled again, the same are read once more, with the libvips
plug-in modules and the libraries they bring that are mapped into the program by then.
The programs take turns, round after round, each with a private HOME and XDG folders.

After conversions: ostrel's converter preview (-OstrelPreviewFiles, -OstrelPreviewChoose,
-OstrelPreviewRun) converts sample files made with vips and ffmpeg, one instance for each kind of
conversion, all at once; one minute after each has written its output, its resident memory (the tray
program and any converter process still running) is read. With --baseline the same is done for another
build of ostrel. Run through bench/scripts/footprint_vs_copyq.
"""

import argparse
import os
import shutil
import signal
import sqlite3
import statistics
import subprocess
import tempfile
import time

from capture_vs_copyq import Owner, descendants, usage, wait_for
from peers import load_average

# The libvips plug-in modules, and the libraries only they bring, by the start of their file names.
PLUGIN_LIBRARIES = ("libMagickCore", "libMagickWand", "libpoppler", "libopenslide", "libjxl", "libheif")

# (name, files, offer title)
KINDS = [
    ("image to PNG", ["photo.jpg"], "PNG"),
    ("image under 500 KB", ["large.jpg"], "500 KB"),
    ("SVG to PNG", ["drawing.svg"], "PNG"),
    ("images to one PDF", ["photo.jpg", "photo 2.jpg"], "One PDF"),
    ("images to an animated GIF", ["photo.jpg", "photo 2.jpg"], "Animated GIF"),
    ("PDF pages to PNG", ["pages.pdf"], "PNG"),
    ("PDF to Word", ["pages.pdf"], "Word, text only"),
    ("video to MP4", ["clip.mov"], "MP4"),
    ("video to 720p", ["clip.mov"], "720p"),
    ("video to GIF", ["clip.mov"], "GIF"),
    ("sound of a video", ["clip.mov"], "M4A"),
    ("sound to WAV", ["tune.mp3"], "WAV"),
    ("document to PDF", ["page.html"], "PDF"),
]


def rss_kib(pid):
    return usage(pid)[1]


def libraries(pid):
    names = set()
    try:
        with open(f"/proc/{pid}/maps") as f:
            for line in f:
                path = line.split(maxsplit=5)[5].strip() if len(line.split(maxsplit=5)) == 6 else ""
                if ".so" in os.path.basename(path):
                    names.add(path)
    except OSError:
        pass
    return len(names)


def plug_ins(pid):
    """The libvips plug-in modules and the libraries they bring mapped into the process: their names."""
    names = set()
    try:
        with open(f"/proc/{pid}/maps") as f:
            for line in f:
                fields = line.split(maxsplit=5)
                path = fields[5].strip() if len(fields) == 6 else ""
                folder, name = os.path.split(path)
                if os.path.basename(folder).startswith("vips-modules-") or name.startswith(PLUGIN_LIBRARIES):
                    names.add(name)
    except OSError:
        pass
    return names


def environment(home, bus=True):
    env = dict(os.environ)
    for name in ("data", "config", "run", "home", "share"):
        os.makedirs(os.path.join(home, name), exist_ok=True)
    os.chmod(os.path.join(home, "run"), 0o700)
    env.update(HOME=os.path.join(home, "home"), XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=os.path.join(home, "run"),
               XDG_DATA_DIRS=os.path.join(home, "share") + ":/usr/share")
    if not bus:
        # Instances side by side: each without the session bus holds its own lock file.
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(home, "no-bus")
    # A user who has seen the welcome window.
    os.makedirs(os.path.join(home, "config", "Ostrel"), exist_ok=True)
    with open(os.path.join(home, "config", "Ostrel", "Ostrel.conf"), "w") as f:
        f.write("[General]\nwelcomed=true\n")
    return env


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Tool:
    def __init__(self, name, command):
        self.name, self.command = name, command


def picture_recorded(tool, home, env):
    """Whether the tool's history holds a picture."""
    if tool.name == "CopyQ":
        listed = subprocess.run(["copyq", "read", "?", "0"], env=env, capture_output=True, text=True, timeout=30)
        return "image/png" in listed.stdout.split()
    history = os.path.join(home, "data", "Ostrel", "history.sqlite")
    try:
        db = sqlite3.connect(f"file:{history}?mode=ro", uri=True, timeout=1)
        try:
            return db.execute("SELECT 1 FROM items WHERE kind = 'image'").fetchone() is not None
        finally:
            db.close()
    except sqlite3.Error:
        return False


def start_to_icon(tool, probe, owner, picture, settle):
    """Milliseconds from start to the dock request, then resident KiB and libraries after `settle` s, and
    resident KiB, libraries and plug-ins `settle` s after a copied picture was recorded (None when it was not
    within a minute)."""
    tray = subprocess.Popen([probe], stdout=subprocess.PIPE, text=True, bufsize=1)
    assert tray.stdout.readline().strip() == "ready"
    home = tempfile.mkdtemp(prefix="ostrel-footprint-")
    try:
        env = environment(home)
        started = time.monotonic_ns()
        process = subprocess.Popen(tool.command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        line = tray.stdout.readline().split()
        docked_ms = (int(line[1]) - started) / 1e6 if line and line[0] == "docked" else float("nan")
        time.sleep(settle)
        result = (docked_ms, rss_kib(process.pid), libraries(process.pid))
        copied = Owner(owner, "", env, ["--target-file", f"image/png={picture}"])
        try:
            recorded = wait_for(lambda: picture_recorded(tool, home, env), 60, 0.2)
        finally:
            copied.close()
        if recorded is None:
            result += (None, None, None)
        else:
            time.sleep(settle)
            result += (rss_kib(process.pid), libraries(process.pid), plug_ins(process.pid))
        if tool.name == "CopyQ":
            subprocess.run(["copyq", "exit"], env=env, capture_output=True, timeout=30)
        stop(process)
        return result
    finally:
        stop(tray)
        shutil.rmtree(home, ignore_errors=True)


def make_screenshot(folder):
    """A 1920 × 1080 PNG with a picture and flat areas, as a screenshot has."""
    def run(*command):
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=folder)

    run("vips", "gaussnoise", "noise.v", "960", "540", "--sigma", "60")
    run("vips", "cast", "noise.v", "noise8.v", "uchar")
    run("vips", "bandjoin_const", "noise8.v", "noise3.v", "90 160")
    run("vips", "embed", "noise3.v", "screenshot.png", "480", "270", "1920", "1080", "--extend", "white")
    for temporary in ("noise.v", "noise8.v", "noise3.v"):
        os.remove(os.path.join(folder, temporary))
    return os.path.join(folder, "screenshot.png")


def make_samples(folder):
    def run(*command):
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=folder)

    run("vips", "black", "black.v", "1600", "1200", "--bands", "3")
    run("vips", "linear", "black.v", "photo.jpg", "1", "90", "--uchar")
    run("vips", "linear", "black.v", "photo 2.jpg", "1", "160", "--uchar")
    run("vips", "gaussnoise", "noise.v", "3000", "2000", "--sigma", "60")
    run("vips", "bandjoin_const", "noise.v", "noise3.v", "0 0")
    run("vips", "cast", "noise3.v", "large.jpg", "uchar")
    for temporary in ("black.v", "noise.v", "noise3.v"):
        os.remove(os.path.join(folder, temporary))
    with open(os.path.join(folder, "drawing.svg"), "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="800" height="600">'
                '<circle cx="400" cy="300" r="250" fill="#3a7"/><text x="100" y="100" font-size="60">Ostrel</text></svg>')
    with open(os.path.join(folder, "page.html"), "w") as f:
        f.write("<html><body>" + "".join(f"<h2>Part {i}</h2><p>{'The quick brown fox jumps over the lazy dog. ' * 40}</p>"
                                         for i in range(30)) + "</body></html>")
    run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=10", "-f", "lavfi",
        "-i", "sine=frequency=440:duration=10", "-c:v", "mjpeg", "-q:v", "5", "-c:a", "pcm_s16le", "-shortest",
        "clip.mov")
    run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=330:duration=30", "-c:a", "libmp3lame",
        "tune.mp3")


def convert(binary, folder, files, title, home, env_bus=False):
    env = environment(home, bus=env_bus)
    return subprocess.Popen([binary, "-OstrelPreviewConverter", "true", "-OstrelPreviewFiles", ",".join(files),
                             "-OstrelPreviewChoose", title, "-OstrelPreviewRun", "true"],
                            cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def after_conversions(binary, samples, after):
    """Resident KiB of one instance for each kind, `after` seconds after its output appeared."""
    work = tempfile.mkdtemp(prefix="ostrel-conversions-")
    instances = []
    try:
        # The PDF the PDF conversions read is made by the program itself.
        prep = os.path.join(work, "prep")
        shutil.copytree(samples, prep)
        maker = convert(binary, prep, ["page.html"], "PDF", os.path.join(work, "prep-home"))
        if not wait_for(lambda: os.path.exists(os.path.join(prep, "page.pdf")), 120, 0.1):
            raise RuntimeError("no PDF was made")
        time.sleep(1)
        stop(maker)
        for index, (name, files, title) in enumerate(KINDS):
            folder = os.path.join(work, f"kind {index}")
            shutil.copytree(samples, folder)
            shutil.copy(os.path.join(prep, "page.pdf"), os.path.join(folder, "pages.pdf"))
            before = set(os.listdir(folder))
            process = convert(binary, folder, files, title, os.path.join(work, f"home {index}"))
            instances.append({"name": name, "folder": folder, "before": before, "process": process, "done": None})
        deadline = time.monotonic() + 600
        while time.monotonic() < deadline and any(i["done"] is None for i in instances):
            for instance in instances:
                if instance["done"] is None and set(os.listdir(instance["folder"])) - instance["before"]:
                    instance["done"] = time.monotonic()
            time.sleep(0.1)
        for instance in instances:
            if instance["done"] is not None:
                time.sleep(max(0.0, instance["done"] + after - time.monotonic()))
            instance["rss"] = rss_kib(instance["process"].pid) if instance["done"] is not None else None
            instance["processes"] = len(descendants(instance["process"].pid))
        return {i["name"]: (i["rss"], i["processes"]) for i in instances}
    finally:
        for instance in instances:
            stop(instance["process"])
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ostrel", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--owner", required=True, help="the clipboard owner helper, which offers the picture")
    parser.add_argument("--baseline", help="another build of ostrel, measured beside it")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--settle", type=float, default=10.0, help="seconds idle before memory is read")
    parser.add_argument("--after", type=float, default=60.0, help="seconds after a conversion before memory is read")
    args = parser.parse_args()
    # The conversions run in folders of their own.
    args.ostrel, args.probe, args.owner = (os.path.abspath(args.ostrel), os.path.abspath(args.probe),
                                           os.path.abspath(args.owner))
    if args.baseline:
        args.baseline = os.path.abspath(args.baseline)

    tools = [Tool("ostrel", [args.ostrel]), Tool("CopyQ", ["copyq"])]
    if args.baseline:
        tools.insert(1, Tool("baseline", [args.baseline]))
    print(f"load average at start: {load_average():.2f}")
    samples = {tool.name: [] for tool in tools}
    picture_folder = tempfile.mkdtemp(prefix="ostrel-picture-")
    try:
        picture = make_screenshot(picture_folder)
        for round_number in range(args.rounds):
            order = tools if round_number % 2 == 0 else list(reversed(tools))
            for tool in order:
                samples[tool.name].append(start_to_icon(tool, args.probe, args.owner, picture, args.settle))
    finally:
        shutil.rmtree(picture_folder, ignore_errors=True)
    print("\nstart to tray icon, idle memory, libraries (medians of %d rounds)" % args.rounds)
    medians = {}
    for tool in tools:
        values = samples[tool.name]
        medians[tool.name] = tuple(statistics.median(v[i] for v in values) for i in range(3))
        print(f"  {tool.name:9} {medians[tool.name][0]:7.1f} ms  {medians[tool.name][1] / 1024:6.1f} MiB  "
              f"{medians[tool.name][2]:4.0f} libraries   (each round: "
              + ", ".join(f"{v[0]:.0f} ms/{v[1] / 1024:.1f} MiB" for v in values) + ")")
    print(f"\nafter a copied picture was recorded and {args.settle:.0f} s idle: memory, libraries (medians), "
          "libvips plug-ins mapped")
    for tool in tools:
        recorded = [v for v in samples[tool.name] if v[3] is not None]
        if not recorded:
            print(f"  {tool.name:9} the picture was never recorded")
            continue
        rss = statistics.median(v[3] for v in recorded)
        libs = statistics.median(v[4] for v in recorded)
        idle = medians[tool.name]
        plugins = sorted(set().union(*(v[5] for v in recorded)))
        print(f"  {tool.name:9} {rss / 1024:6.1f} MiB ({(rss - idle[1]) / 1024:+.1f})  {libs:4.0f} libraries "
              f"({libs - idle[2]:+.0f})  {len(recorded)} of {len(samples[tool.name])} rounds recorded it; "
              f"plug-ins: {', '.join(plugins) if plugins else 'none'}")
    peer = medians["CopyQ"]
    print(f"  ratios ostrel / CopyQ: start {medians['ostrel'][0] / peer[0]:.2f}, idle memory "
          f"{medians['ostrel'][1] / peer[1]:.2f}, libraries {medians['ostrel'][2] / peer[2]:.2f}")
    if args.baseline:
        print(f"  ratios baseline / CopyQ: start {medians['baseline'][0] / peer[0]:.2f}, idle memory "
              f"{medians['baseline'][1] / peer[1]:.2f}, libraries {medians['baseline'][2] / peer[2]:.2f}")

    samples_folder = tempfile.mkdtemp(prefix="ostrel-samples-")
    try:
        make_samples(samples_folder)
        builds = [("ostrel", args.ostrel)] + ([("baseline", args.baseline)] if args.baseline else [])
        results = {name: after_conversions(binary, samples_folder, args.after) for name, binary in builds}
    finally:
        shutil.rmtree(samples_folder, ignore_errors=True)
    print(f"\nmemory {args.after:.0f} s after a run of each kind (the tray program and any process it still has)")
    for name, _, _ in KINDS:
        line = f"  {name:27}"
        for build, _ in builds:
            rss, processes = results[build][name]
            if rss is None:
                line += f"  {build}: no output"
                continue
            line += f"  {build}: {rss / 1024:6.1f} MiB ({processes} process{'es' if processes > 1 else ''}, " \
                    f"{rss / peer[1]:.2f} × CopyQ idle)"
        print(line)
    print(f"load average at the end: {load_average():.2f}")


if __name__ == "__main__":
    main()
