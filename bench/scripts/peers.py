"""What the scripts that time ostrel against peer tools share: one run of a command measured under
/usr/bin/time, the tools' runs interleaved, medians, and ratios always ostrel's figure over the peer's
(below 1: ostrel is faster, leaner or smaller)."""

import os
import shutil
import statistics
import subprocess
import tempfile


def measure(command, output_dir):
    """Runs `command` (a shell text) under /usr/bin/time in a fresh `output_dir`; returns (wall s, cpu s,
    peak KiB of the largest process, bytes written, files written). Hidden files do not count; files in
    folders the command made do."""
    shutil.rmtree(output_dir, ignore_errors=True)
    os.makedirs(output_dir)
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        subprocess.run(["/usr/bin/time", "-o", report.name, "-f", "%e %U %S %M", "bash", "-c", command],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wall, user, system, peak = report.read().split()[-4:]
    written, files = 0, 0
    for folder, _, names in os.walk(output_dir):
        for name in names:
            if not name.startswith("."):
                written += os.path.getsize(os.path.join(folder, name))
                files += 1
    return float(wall), float(user) + float(system), int(peak), written, files


def interleaved(commands, runs, output_dir, after_each=None):
    """Runs each of `commands` ({tool: shell text}) `runs` times, the tools taking turns (ostrel first in
    one round, last in the next), so that the machine's load falls on all of them alike. `after_each(tool,
    figures)` may look at the output of each run before the next one clears it, and its answer is kept
    with the figures. Returns {tool: [figures of each run]}."""
    results = {name: [] for name in commands}
    order = list(commands)
    for run in range(runs):
        for name in (order if run % 2 == 0 else list(reversed(order))):
            figures = measure(commands[name], output_dir)
            extra = after_each(name, figures) if after_each else None
            results[name].append(figures + ((extra,) if after_each else ()))
    return results


def medians(runs):
    """The median of each figure over the runs; None for a figure some run has not got."""
    result = []
    for i in range(len(runs[0])):
        values = [r[i] for r in runs]
        result.append(None if any(v is None for v in values) else statistics.median(values))
    return tuple(result)


def ratio(ours, peer):
    """ostrel's figure over the peer's, as text."""
    if ours is None or peer is None or peer == 0:
        return "—"
    return f"{ours / peer:.2f}"


def load_average():
    """The machine's load over the last minute, as the report says how busy it was."""
    return os.getloadavg()[0]
