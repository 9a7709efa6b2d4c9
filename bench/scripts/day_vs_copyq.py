#!/usr/bin/env python3
"""A day of use, ostrel against CopyQ in one run on the X display of $DISPLAY.

Both tools run side by side, each with a private HOME and XDG folders, so they see the same copies at
the same moments. The day: 500 copies (every tenth one a picture of 1600 x 1000 pixels, the others
texts from a line to a few pages, every fifth of them with its HTML); after every tenth copy ostrel's
history panel opens, moves to another entry, shows its preview and closes (CopyQ's window shows and
hides), and after every 25th ostrel is sent a file to convert with `ostrel FILE` (pictures, SVG, PDF,
video, sound, documents), which it converts with the first offer, chosen and run with the status
panel's keys. One minute after the last action each tool's resident memory (VmRSS, its child
processes included) is read, with its wake-ups over that minute; then a list of a million files (a
text/uri-list of 26 MB) is copied and the memory read a minute later again. Then ostrel is started
afresh on the history the day left and its resident memory read one minute later: the day's figure
over that one tells what the day left behind.

The conversions run wherever the converter runs them: inside the tray program today, in a worker
process of its own once that lands. Their share of the figure depends on that.

Run through bench/scripts/day_vs_copyq.
"""

import argparse
import os
import random
import subprocess
import tempfile
import time

from capture_vs_copyq import CopyQ, Ostrel, Owner, counted_between, thread_counters, usage, wait_for

COPIES = 500
PICTURE_EVERY = 10
PANEL_EVERY = 10
CONVERT_EVERY = 25
SETTLE = 60
LIST_FILES = 1_000_000
WORDS = ("clipboard history tray memory pressure picture convert folder paste entry window "
         "morning report invoice meeting address number table column draft").split()


def text_of(i, rng):
    """A text of one line up to a few pages."""
    words = " ".join(rng.choice(WORDS) for _ in range(rng.choice((4, 12, 60, 300, 2000, 9000))))
    return f"copy {i}: " + "\n".join(words[j:j + 80] for j in range(0, len(words), 80))


def tool_output(*arguments):
    return subprocess.run(arguments, capture_output=True, text=True, timeout=60).stdout


def windows(title, pid):
    return tool_output("xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", f"^{title}$").split()


def shown(title, pid):
    return bool(windows(title, pid))


def make_inputs(folder, samples):
    """The day's pictures and the files it converts, made with ffmpeg, ImageMagick and the PDF and
    Word samples of pdf_document_bench."""
    pictures, files = os.path.join(folder, "pictures"), os.path.join(folder, "convert")
    os.makedirs(pictures)
    os.makedirs(files)
    quiet = ("-hide_banner", "-loglevel", "error", "-y")
    subprocess.run(["ffmpeg", *quiet, "-f", "lavfi", "-i", "testsrc2=size=1600x1000:rate=1", "-frames:v",
                    str(COPIES // PICTURE_EVERY), os.path.join(pictures, "p%02d.png")], check=True)
    made = []

    def add(name, command):
        path = os.path.join(files, name)
        subprocess.run([*command, path], check=True)
        made.append(path)
        return path

    for i in range(4):
        png = add(f"photo{i}.png", ["ffmpeg", *quiet, "-f", "lavfi", "-i",
                                    f"mandelbrot=size=2400x1600:start_scale={1 + i}", "-frames:v", "1"])
        add(f"photo{i}.jpg", ["convert", png, "-quality", "90"])
    for i in range(2):
        path = os.path.join(files, f"drawing{i}.svg")
        with open(path, "w") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="800" height="600">' + "".join(
                f'<circle cx="{40 * k}" cy="{30 * k}" r="{10 + k + i}" fill="#{k * 9 % 256:02x}80c0"/>'
                for k in range(20)) + "</svg>")
        made.append(path)
    for i in range(3):
        made.append(os.path.join(files, f"book{i}.pdf"))
        subprocess.run([samples, "make-pdf", made[-1], str(2 + i)], check=True, stdout=subprocess.DEVNULL)
    for i in range(3):
        add(f"clip{i}.mkv", ["ffmpeg", *quiet, "-f", "lavfi", "-i", f"testsrc2=size=1280x720:rate=30:duration={3 + i}",
                             "-f", "lavfi", "-i", "sine=frequency=440:duration=4", "-c:v", "libx264", "-preset",
                             "ultrafast", "-c:a", "flac"])
    for i in range(2):
        add(f"sound{i}.flac", ["ffmpeg", *quiet, "-f", "lavfi", "-i", f"sine=frequency={300 + 100 * i}:duration=20"])
    path = os.path.join(files, "letter.html")
    with open(path, "w") as f:
        f.write("<html><body>" + "".join(f"<h2>Part {k}</h2><p>{' '.join(WORDS * 20)}</p>" for k in range(30))
                + "<table>" + "".join(f"<tr><td>{k}</td><td>{k * k}</td></tr>" for k in range(200))
                + "</table></body></html>")
    made.append(path)
    path = os.path.join(files, "report.docx")
    subprocess.run([samples, "make-docx", path, "5"], check=True, stdout=subprocess.DEVNULL)
    made.append(path)
    order = [made[k] for k in (0, 8, 11, 14, 16, 18, 1, 9, 12, 15, 17, 19, 2, 10, 13, 3, 4, 5, 6, 7)]
    return sorted(os.path.join(pictures, p) for p in os.listdir(pictures)), order


class Day:
    def __init__(self, args, ostrel, copyq, pictures, files):
        self.args, self.ostrel, self.copyq = args, ostrel, copyq
        self.pictures, self.files = pictures, files
        self.owner = None
        self.panel_opens = self.conversions = 0
        self.failed = []

    def copy(self, i, rng):
        """Another application copies, and keeps its content until the next copy replaces it."""
        if i % PICTURE_EVERY == PICTURE_EVERY - 1:
            arguments = ["--target-file", f"image/png={self.pictures[i // PICTURE_EVERY]}"]
        else:
            text = text_of(i, rng)
            arguments = ["--target", f"UTF8_STRING={text}", "--target", f"text/plain;charset=utf-8={text}"]
            if i % 5 == 0:
                arguments += ["--target", f"text/html=<p>{text.replace(chr(10), '<br>')}</p>"]
        before = self.ostrel.count()
        previous, self.owner = self.owner, Owner(self.args.owner, None, arguments=arguments)
        if previous:
            previous.close()
        if wait_for(lambda: self.ostrel.count() > before, 10, 0.01) is None:
            self.failed.append(f"copy {i} not recorded")
        time.sleep(0.1)  # CopyQ reads it too

    def open_panel(self, steps):
        """Three taps of Ctrl, `steps` entries down, a moment for the preview, Escape."""
        pid = self.ostrel.process.pid
        for _ in range(3):
            tool_output("xdotool", "keydown", "Control_L", "sleep", "0.03", "keyup", "Control_L", "sleep", "0.08")
        if wait_for(lambda: shown("Clipboard History", pid), 5, 0.05) is None:
            self.failed.append("the panel did not open")
            return
        for _ in range(steps):
            tool_output("xdotool", "key", "Down")
        time.sleep(0.5)
        tool_output("xdotool", "key", "Escape")
        wait_for(lambda: not shown("Clipboard History", pid), 5, 0.05)
        self.panel_opens += 1
        # CopyQ's window, likewise.
        self.copyq.cli("show", check=False)
        time.sleep(0.5)
        self.copyq.cli("hide", check=False)

    def convert(self, path):
        """`ostrel FILE`, then the first offer clicked (the first pill of the panel's first row of
        offers) and run with Return."""
        folder = os.path.dirname(path)
        before = set(os.listdir(folder))
        subprocess.run([self.args.ostrel, path], env=self.ostrel.env, timeout=60, capture_output=True)
        pid = self.ostrel.process.pid
        if wait_for(lambda: shown("Ostrel", pid), 10, 0.05) is None:
            self.failed.append(f"no status panel for {os.path.basename(path)}")
            return
        window = windows("Ostrel", pid)[0]
        done = None
        for _ in range(3):
            time.sleep(1.5)  # the offers are looked for in the background
            tool_output("xdotool", "mousemove", "--window", window, "110", "52", "click", "1", "sleep", "0.2",
                        "key", "Return")
            done = wait_for(lambda: set(os.listdir(folder)) - before, 20, 0.1)
            if done:
                break
        if done:
            self.conversions += 1
            time.sleep(0.5)
        else:
            self.failed.append(f"{os.path.basename(path)} not converted")
        tool_output("xdotool", "key", "Escape")
        wait_for(lambda: not shown("Ostrel", pid), 5, 0.05)

    def run(self):
        rng = random.Random(7)
        files = iter(self.files)
        for i in range(COPIES):
            self.copy(i, rng)
            if i % PANEL_EVERY == PANEL_EVERY - 1:
                self.open_panel(i // PANEL_EVERY % 25 + 1)
            if i % CONVERT_EVERY == CONVERT_EVERY - 1:
                path = next(files, None)
                if path:
                    self.convert(path)
            if i % 100 == 99:
                print(f"  {i + 1} copies, {self.panel_opens} panel openings, {self.conversions} conversions",
                      flush=True)
        self.owner.close()


def settled(pids, seconds):
    """Resident KiB of each process after `seconds` of nothing, with the wake-ups of its threads that
    lived through them."""
    before = {pid: thread_counters(pid) for pid in pids}
    time.sleep(seconds)
    return {pid: (usage(pid)[1], counted_between(before[pid], thread_counters(pid))[1]) for pid in pids}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ostrel", required=True)
    parser.add_argument("--owner", required=True)
    parser.add_argument("--samples", required=True, help="build/bench/bench/pdf_document_bench")
    parser.add_argument("--settle", type=float, default=SETTLE)
    parser.add_argument("--conversions", type=int, default=20,
                        help="how many of the 20 conversions to run (0 shows the history's share alone)")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="ostrel-day-") as root:
        pictures, files = make_inputs(os.path.join(root, "inputs"), args.samples)
        ostrel, copyq = Ostrel(args, os.path.join(root, "ostrel")), CopyQ(args, os.path.join(root, "copyq"))
        ostrel.start()
        copyq.start()
        started = {tool.name: usage(tool.process.pid)[1] for tool in (ostrel, copyq)}
        print(f"started: ostrel {started['ostrel'] / 1024:.1f} MiB, CopyQ {started['CopyQ'] / 1024:.1f} MiB",
              flush=True)
        day = Day(args, ostrel, copyq, pictures, files[:args.conversions])
        began = time.monotonic()
        day.run()
        print(f"the day took {time.monotonic() - began:.0f} s; {ostrel.count()} entries in ostrel, "
              f"{copyq.count()} in CopyQ", flush=True)
        after = settled([ostrel.process.pid, copyq.process.pid], args.settle)
        day_rss, day_wakeups = after[ostrel.process.pid]
        copyq_rss, copyq_wakeups = after[copyq.process.pid]

        # A file manager's copy of a million files: a text/uri-list of 26 MB.
        huge = os.path.join(root, "inputs", "million.uri-list")
        with open(huge, "w") as f:
            f.writelines(f"file:///home/u/{i:07d}.txt\r\n" for i in range(LIST_FILES))
        owner = Owner(args.owner, None, arguments=["--target-file", f"text/uri-list={huge}"])
        wait_for(lambda: "text/uri-list" in owner.requests, 30, 0.1)
        after = settled([ostrel.process.pid, copyq.process.pid], args.settle)
        list_rss, copyq_list_rss = after[ostrel.process.pid][0], after[copyq.process.pid][0]
        owner.close()
        copyq.stop()

        ostrel.stop()
        ostrel.start()
        fresh_rss, fresh_wakeups = settled([ostrel.process.pid], args.settle)[ostrel.process.pid]
        entries = ostrel.count()
        ostrel.stop()

    per_minute = 60 / args.settle
    print(f"\n{COPIES} copies ({COPIES // PICTURE_EVERY} pictures), {day.panel_opens} panel openings with a preview, "
          f"{day.conversions} conversions; figures {args.settle:.0f} s after the last action; "
          f"the fresh start has the same {entries} entries")
    for failure in day.failed:
        print(f"  not done: {failure}")
    rows = [
        ("ostrel after the day ÷ ostrel fresh, RSS (MiB)", day_rss / 1024, fresh_rss / 1024),
        ("ostrel after the day ÷ CopyQ after the day, RSS (MiB)", day_rss / 1024, copyq_rss / 1024),
        (f"after a list of {LIST_FILES:,} files copied, ostrel ÷ CopyQ, RSS (MiB)", list_rss / 1024,
         copyq_list_rss / 1024),
        ("wake-ups per minute after the day, ostrel ÷ CopyQ", day_wakeups * per_minute, copyq_wakeups * per_minute),
        ("wake-ups per minute, ostrel fresh ÷ CopyQ after the day", fresh_wakeups * per_minute,
         copyq_wakeups * per_minute),
    ]
    print(f"\n{'':58} {'ours':>9} {'other':>9} {'ratio':>7}")
    for label, a, b in rows:
        print(f"{label:58} {a:9.1f} {b:9.1f} {a / b if b else float('nan'):7.2f}")


if __name__ == "__main__":
    main()
