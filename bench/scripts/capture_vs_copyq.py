#!/usr/bin/env python3
"""Clipboard capture, ostrel against CopyQ, measured in one run.

For each tool: resident memory (VmRSS) and CPU time (user + system, its child processes included) over
an idle period with an empty history and again with 10,000 entries, reported per idle minute; the time
from a copy to the moment the tool reads the copied text from its owner, and to the moment the copy is
in its history (ostrel: its row in history.sqlite, polled with SQLite; CopyQ: `copyq read 0` returning
it, polled with its command line, whose own cost is reported beside it); and how many copies reach the
history when one application copies in quick succession: 20 texts 200 ms apart, and a burst of 1,000
texts at 20 a second, with the CPU time the tool spent on the burst.

The tools run side by side, each with a private HOME and XDG folders and an X display of its own
(ostrel on $DISPLAY, CopyQ on a second Xvfb this script starts), so that one's copies never reach the
other and both meet the machine's load alike: they idle over the same minutes, and take turns copy by
copy and burst by burst. Ratios are ostrel's figure over CopyQ's. Run through
bench/scripts/capture_vs_copyq.
"""

import argparse
import os
import random
import shutil
import sqlite3
import statistics
import subprocess
import tempfile
import threading
import time

TICKS = os.sysconf("SC_CLK_TCK")
ENTRIES = 10_000


def entry_text(i):
    return f"Entry {i}: the quick brown fox jumps over the lazy dog, copied for the benchmark."


def descendants(pid):
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(name))
        except OSError:
            continue
    result, todo = [], [pid]
    while todo:
        p = todo.pop()
        result.append(p)
        todo.extend(children.get(p, []))
    return result


def usage(pid):
    """CPU seconds (reaped children included) and resident KiB of a process and its descendants."""
    cpu, rss = 0.0, 0
    for p in descendants(pid):
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            cpu += sum(int(v) for v in fields[11:15]) / TICKS
            with open(f"/proc/{p}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        rss += int(line.split()[1])
        except OSError:
            continue
    return cpu, rss


def threads_of(pid):
    for p in descendants(pid):
        try:
            for tid in os.listdir(f"/proc/{p}/task"):
                yield f"/proc/{p}/task/{tid}"
        except OSError:
            continue


def thread_counters(pid):
    """Nanoseconds on a processor (finer than clock ticks) and voluntary context switches (each ends a
    wake-up) of each thread of a process and its descendants."""
    counters = {}
    for task in threads_of(pid):
        try:
            with open(f"{task}/schedstat") as f:
                ns = int(f.read().split()[0])
            with open(f"{task}/status") as f:
                wakeups = next(int(line.split()[1]) for line in f if line.startswith("voluntary_ctxt_switches:"))
            counters[task] = (ns, wakeups)
        except (OSError, StopIteration):
            continue
    return counters


def counted_between(before, after):
    """What the threads that lived through both readings spent between them: (nanoseconds, wake-ups).
    A thread that ended meanwhile takes its counters with it, so it is left out."""
    ns = sum(after[t][0] - before[t][0] for t in after if t in before)
    wakeups = sum(after[t][1] - before[t][1] for t in after if t in before)
    return ns, wakeups


class Owner:
    """The clipboard owner helper on a tool's display (`env`), timestamping its "request" lines as they
    arrive. It offers the text, or the targets its arguments name."""

    def __init__(self, binary, text, env=None, arguments=None):
        self.requests = {}
        if arguments is None:
            arguments = ["--target", f"UTF8_STRING={text}", "--target", f"text/plain;charset=utf-8={text}"]
        self.process = subprocess.Popen([binary, *arguments], stdout=subprocess.PIPE, text=True, bufsize=1, env=env)
        line = self.process.stdout.readline()
        assert line.strip() == "ready", line
        self.owned_at = time.monotonic()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            words = line.split()
            if len(words) == 2 and words[0] == "request":
                self.requests.setdefault(words[1], time.monotonic())

    def first_content_read(self):
        times = [t for target, t in self.requests.items() if target not in ("TARGETS", "TIMESTAMP")]
        return min(times) if times else None

    def close(self):
        self.process.terminate()
        self.process.wait()


def wait_for(test, timeout, pause=0.002):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if test():
            return time.monotonic()
        time.sleep(pause)
    return None


def rapid_copies(owner_binary, tool, count, interval_ms, tag):
    """One application copies `count` texts `interval_ms` apart. Returns how many of them reached the
    history once it stopped growing, and the CPU seconds the tool spent from the first copy on."""
    cpu0, _ = usage(tool.process.pid)
    before = tool.count_tagged(tag)
    owner = subprocess.Popen([owner_binary, "--generations", str(count), "--every", str(interval_ms),
                              "--target", f"UTF8_STRING={tag} %g", "--target", f"text/plain;charset=utf-8={tag} %g"],
                             stdout=subprocess.PIPE, text=True, bufsize=1, env=tool.env)
    for line in owner.stdout:
        if line.strip() == f"generation {count}" or (count == 1 and line.strip() == "ready"):
            break
    # Settled once the count has not moved for two seconds.
    last, still_since = -1, time.monotonic()
    end = time.monotonic() + 60
    while time.monotonic() < end:
        now = tool.count_tagged(tag)
        if now != last:
            last, still_since = now, time.monotonic()
        elif time.monotonic() - still_since > 2:
            break
        time.sleep(0.2)
    cpu1, _ = usage(tool.process.pid)
    owner.terminate()
    owner.wait()
    return last - before, cpu1 - cpu0


def one_copy(owner_binary, tool, text, into):
    """One copy on the tool's display; appends (read ms, stored ms) to `into`, or says it was not seen."""
    owner = Owner(owner_binary, text, tool.env)
    at = wait_for(lambda: tool.stored(text), 10)
    time.sleep(0.05)
    read = owner.first_content_read()
    owner.close()
    if at is None or read is None:
        print(f"  {tool.name}: {text}: not seen")
        return
    into[0].append((read - owner.owned_at) * 1000)
    into[1].append((at - owner.owned_at) * 1000)


def copy_latencies(owner_binary, copies, tools, tag):
    """The tools take turns, copy by copy, the one that goes first changing each time."""
    results = {tool.name: ([], []) for tool in tools}
    for i in range(copies):
        for tool in (tools if i % 2 == 0 else list(reversed(tools))):
            time.sleep(random.uniform(0.7, 1.3))  # copies land anywhere in a poll interval
            one_copy(owner_binary, tool, f"{tag} copy {i} {random.random()}", results[tool.name])
    return results


def idle_together(tools, seconds):
    """Each tool's idle figures over the same period."""
    time.sleep(5)  # let start-up work settle
    before = {tool.name: (usage(tool.process.pid)[0], thread_counters(tool.process.pid)) for tool in tools}
    peaks = {tool.name: 0 for tool in tools}
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        time.sleep(1)
        for tool in tools:
            peaks[tool.name] = max(peaks[tool.name], usage(tool.process.pid)[1])
    result = {}
    for tool in tools:
        cpu0, threads0 = before[tool.name]
        cpu1, rss = usage(tool.process.pid)
        ns, wakeups = counted_between(threads0, thread_counters(tool.process.pid))
        result[tool.name] = {"cpu": cpu1 - cpu0, "ns": ns, "wakeups": wakeups, "rss": rss, "peak": peaks[tool.name]}
    return result


class SecondDisplay:
    """A bare Xvfb for the second tool."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24",
                                         "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as answer:
            number = answer.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = f":{number}"

    def close(self):
        self.process.terminate()
        self.process.wait()


def environment(home, display=None):
    env = dict(os.environ)
    if display:
        env["DISPLAY"] = display
    for name in ("data", "config", "run", "home", "share"):
        os.makedirs(os.path.join(home, name), exist_ok=True)
    os.chmod(os.path.join(home, "run"), 0o700)
    env.update(HOME=os.path.join(home, "home"), XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=os.path.join(home, "run"),
               XDG_DATA_DIRS=os.path.join(home, "share"))
    return env


class Ostrel:
    name = "ostrel"

    def __init__(self, args, home, display=None):
        self.args, self.env = args, environment(home, display)
        self.history = os.path.join(home, "data", "Ostrel", "history.sqlite")
        self.log = os.path.join(home, "ostrel.log")
        self.process = None
        # A user who has seen the welcome window: open, it would look at the permission every second
        # and take the keys.
        os.makedirs(os.path.join(home, "config", "Ostrel"), exist_ok=True)
        with open(os.path.join(home, "config", "Ostrel", "Ostrel.conf"), "w") as f:
            f.write("[General]\nwelcomed=true\n")

    def start(self):
        with open(self.log, "a") as log:
            self.process = subprocess.Popen([self.args.ostrel], env=self.env, stderr=log)
        # The store opens (or makes) its history without waiting on readers: give it a moment before
        # the probes below start reading it.
        time.sleep(1)
        # Capturing once the first copy is recorded.
        for attempt in range(20):
            owner = Owner(self.args.owner, f"probe {attempt}", self.env)
            seen = wait_for(lambda: self.stored(f"probe {attempt}"), 2)
            owner.close()
            if seen:
                return
        with open(self.log) as log:
            raise RuntimeError("ostrel does not capture: " + log.read())

    def stop(self):
        self.process.terminate()
        self.process.wait()

    def fill(self):
        self.stop()
        shutil.rmtree(os.path.dirname(self.history))
        subprocess.run([self.args.fill, os.path.dirname(self.history), str(ENTRIES)], check=True,
                       stdout=subprocess.DEVNULL)
        self.start()

    def stored(self, text):
        try:
            db = sqlite3.connect(f"file:{self.history}?mode=ro", uri=True, timeout=1)
            try:
                return db.execute("SELECT 1 FROM items WHERE title = ?", (text,)).fetchone() is not None
            finally:
                db.close()
        except sqlite3.Error:
            return False

    def count(self):
        db = sqlite3.connect(f"file:{self.history}?mode=ro", uri=True, timeout=1)
        try:
            return db.execute("SELECT count(*) FROM items").fetchone()[0]
        finally:
            db.close()

    def count_tagged(self, tag):
        try:
            db = sqlite3.connect(f"file:{self.history}?mode=ro", uri=True, timeout=1)
            try:
                return db.execute("SELECT count(*) FROM items WHERE title LIKE ?", (f"{tag} %",)).fetchone()[0]
            finally:
                db.close()
        except sqlite3.Error:
            return 0


class CopyQ:
    name = "CopyQ"

    def __init__(self, args, home, display=None):
        self.args, self.env = args, environment(home, display)
        self.process = None

    def cli(self, *arguments, check=True):
        return subprocess.run(["copyq", *arguments], env=self.env, capture_output=True, text=True, check=check,
                              timeout=60)

    def start(self):
        self.process = subprocess.Popen(["copyq"], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        if wait_for(lambda: self.cli("size", check=False).returncode == 0, 30, 0.2) is None:
            raise RuntimeError("CopyQ does not answer")
        self.cli("config", "maxitems", str(ENTRIES + 1000))

    def stop(self):
        self.cli("exit", check=False)
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def fill(self):
        for first in range(0, ENTRIES, 250):
            self.cli("add", *[entry_text(i) for i in range(first, min(first + 250, ENTRIES))])
        self.stop()  # saved to disk, then loaded again by the next start
        self.start()

    def stored(self, text):
        return self.cli("read", "0", check=False).stdout == text

    def count(self):
        return int(self.cli("size").stdout.strip())

    def count_tagged(self, tag):
        # Every copy of a rapid run is a new text, and nothing else is copied meanwhile.
        return self.count()


def median(values):
    return statistics.median(values) if values else float("nan")


def p90(values):
    return sorted(values)[int(0.9 * (len(values) - 1))] if values else float("nan")


def measure(tools, args):
    """Every figure of both tools, the tools running side by side and taking turns."""
    for tool in tools:
        tool.start()
    results = {tool.name: {} for tool in tools}
    for name, figures in idle_together(tools, args.idle).items():
        results[name]["empty"] = figures
        print(f"  {name} idle, empty history: {figures}", flush=True)
    for name, latencies in copy_latencies(args.owner, args.copies, tools, "empty").items():
        results[name]["empty_latency"] = latencies
    for key, count, interval in (("spaced", 20, 200), ("burst", args.burst, 50)):
        for tool in (tools if key == "spaced" else list(reversed(tools))):
            results[tool.name][key] = rapid_copies(args.owner, tool, count, interval, key)
            print(f"  {tool.name}: {count} copies {interval} ms apart: {results[tool.name][key][0]} recorded, "
                  f"{results[tool.name][key][1]:.2f} s CPU", flush=True)
    for tool in tools:
        tool.fill()
        results[tool.name]["count"] = tool.count()
    for name, figures in idle_together(tools, args.idle).items():
        results[name]["full"] = figures
        print(f"  {name} idle, {results[name]['count']} entries: {figures}", flush=True)
    for name, latencies in copy_latencies(args.owner, args.copies, tools, "full").items():
        results[name]["full_latency"] = latencies
    for tool in tools:
        tool.stop()
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ostrel", required=True)
    parser.add_argument("--fill", required=True)
    parser.add_argument("--owner", required=True)
    parser.add_argument("--idle", type=float, default=60)
    parser.add_argument("--copies", type=int, default=20)
    parser.add_argument("--burst", type=int, default=1000)
    args = parser.parse_args()
    random.seed(5)

    load = os.getloadavg()[0]
    second = SecondDisplay()
    try:
        with tempfile.TemporaryDirectory(prefix="ostrel-bench-") as root:
            results = measure([Ostrel(args, os.path.join(root, "ostrel")),
                               CopyQ(args, os.path.join(root, "copyq"), second.name)], args)
            probe = CopyQ(args, os.path.join(root, "probe"), second.name)
            probe.start()
            started = time.monotonic()
            for _ in range(10):
                probe.cli("read", "0", check=False)
            cli_ms = (time.monotonic() - started) * 100
            probe.stop()
    finally:
        second.close()

    o, c = results["ostrel"], results["CopyQ"]
    per_minute = 60 / args.idle
    rows = [
        ("RSS, empty history (MiB)", o["empty"]["rss"] / 1024, c["empty"]["rss"] / 1024),
        ("CPU per idle minute, empty (ms)", o["empty"]["ns"] / 1e6 * per_minute, c["empty"]["ns"] / 1e6 * per_minute),
        ("wake-ups per idle minute, empty", o["empty"]["wakeups"] * per_minute, c["empty"]["wakeups"] * per_minute),
        (f"RSS, {ENTRIES} entries (MiB)", o["full"]["rss"] / 1024, c["full"]["rss"] / 1024),
        (f"CPU per idle minute, {ENTRIES} entries (ms)", o["full"]["ns"] / 1e6 * per_minute,
         c["full"]["ns"] / 1e6 * per_minute),
        (f"wake-ups per idle minute, {ENTRIES} entries", o["full"]["wakeups"] * per_minute,
         c["full"]["wakeups"] * per_minute),
        ("20 copies 200 ms apart: recorded", o["spaced"][0], c["spaced"][0]),
        (f"{args.burst} copies at 20/s: recorded", o["burst"][0], c["burst"][0]),
        (f"{args.burst} copies at 20/s: CPU (s)", o["burst"][1], c["burst"][1]),
    ]
    for state in ("empty", "full"):
        read_o, stored_o = o[f"{state}_latency"]
        read_c, stored_c = c[f"{state}_latency"]
        rows += [
            (f"copy → text read, {state}, median (ms)", median(read_o), median(read_c)),
            (f"copy → text read, {state}, p90 (ms)", p90(read_o), p90(read_c)),
            (f"copy → in history, {state}, median (ms)", median(stored_o), median(stored_c)),
            (f"copy → in history, {state}, p90 (ms)", p90(stored_o), p90(stored_c)),
        ]
    print(f"\nidle period {args.idle:.0f} s, {args.copies} copies per state, the tools side by side and taking turns, "
          f"load {load:.1f} at the start and {os.getloadavg()[0]:.1f} at the end; "
          f"one `copyq read 0` takes {cli_ms:.1f} ms and is part of CopyQ's 'in history' times\n")
    print(f"{'':48} {'ostrel':>10} {'CopyQ':>10} {'ostrel/CopyQ':>13}")
    for label, a, b in rows:
        ratio = f"{a / b:13.2f}" if b else f"{'—':>13}"
        print(f"{label:48} {a:10.2f} {b:10.2f} {ratio}")
    print("\nIdle CPU is the threads' time on a processor (schedstat); the burst's CPU is counted in clock ticks "
          "of 1/%d s." % TICKS)


if __name__ == "__main__":
    main()
