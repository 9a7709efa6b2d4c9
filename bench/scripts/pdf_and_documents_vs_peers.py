#!/usr/bin/env python3
"""PDF pages and documents, ostrel's converters against pdftoppm and LibreOffice, in one run.

Tasks over files made for the run by pdf_document_bench: every page of a text-and-picture PDF (50 US
Letter pages by default) to PNG and to JPEG at twice its size in points, each first with everything
held to one core (`taskset -c 0`; ostrel draws on one thread, pdftoppm as it always does), then with
all cores (ostrel draws on as many threads as there are cores; pdftoppm runs once per core on its
share of the pages); pdftoppm writes its JPEG at ostrel's default quality, 85, so that the bytes
compare; and a Word document of about 20 A4 pages to PDF, ostrel's document converter against
`soffice --headless --convert-to pdf` started cold, with a profile of its own made afresh for each run.
Each task runs --runs times per tool, the tools taking turns, under /usr/bin/time; the table shows the
medians of wall-clock time, CPU time (user + system), peak resident memory (the largest single
process) and bytes written, and ostrel's figures divided by the peer's (below 1 is ostrel ahead). The
page counts of both PDFs of the last task are printed below it, and the time one conversion of the
Word document takes within a process that has converted it before, as in the running program, over
LibreOffice's cold time. --tasks picks some of them (png, jpeg, docx). Run through bench/scripts/pdf_and_documents_vs_peers.
"""

import argparse
import os
import shlex
import shutil
import subprocess
import tempfile

from peers import interleaved, load_average, medians, ratio


# pdftoppm's options for each page format: 144 dpi, JPEG at ostrel's default quality.
PDFTOPPM = {"png": "pdftoppm -png -r 144", "jpeg": "pdftoppm -jpeg -jpegopt quality=85 -r 144"}


def split_pdftoppm(options, pdf, pages, parts, out):
    """pdftoppm with `options` once per part of the pages, all at once."""
    size = -(-pages // parts)
    runs = []
    for first in range(1, pages + 1, size):
        last = min(pages, first + size - 1)
        runs.append(f"{options} -f {first} -l {last} {shlex.quote(pdf)} {shlex.quote(out)}/page &")
    return " ".join(runs) + " wait"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True, help="build/bench/bench/pdf_document_bench")
    parser.add_argument("--pages", type=int, default=50)
    parser.add_argument("--docx-pages", type=int, default=20)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--tasks", default="png,jpeg,docx", help="some of png, jpeg, docx, comma-separated")
    args = parser.parse_args()
    cores = os.cpu_count() or 1
    chosen = set(args.tasks.split(","))
    if not chosen or not chosen <= {"png", "jpeg", "docx"}:
        parser.error("--tasks takes png, jpeg and docx")

    work = tempfile.mkdtemp(prefix="ostrel-pdf-bench-")
    try:
        pdf = os.path.join(work, "book.pdf")
        docx = os.path.join(work, "report.docx")
        out = os.path.join(work, "out")
        subprocess.run([args.tool, "make-pdf", pdf, str(args.pages)], check=True)
        if "docx" in chosen:
            subprocess.run([args.tool, "make-docx", docx, str(args.docx_pages)], check=True,
                           stderr=subprocess.DEVNULL)
        tool = shlex.quote(args.tool)
        o = shlex.quote(out)
        profiles = shlex.quote(os.path.join(work, "profiles"))
        os.makedirs(os.path.join(work, "profiles"))

        tasks = []
        for kind in ("png", "jpeg"):
            if kind not in chosen:
                continue
            options = PDFTOPPM[kind]
            tasks += [
                (f"{args.pages} {kind.upper()}, one core", args.pages, {
                    "ostrel": f"taskset -c 0 {tool} pages 1 {kind} {o} {shlex.quote(pdf)}",
                    "pdftoppm": f"taskset -c 0 {options} {shlex.quote(pdf)} {o}/page",
                }),
                (f"{args.pages} {kind.upper()}, {cores} cores", args.pages, {
                    "ostrel": f"{tool} pages {cores} {kind} {o} {shlex.quote(pdf)}",
                    "pdftoppm": split_pdftoppm(options, pdf, args.pages, cores, out),
                }),
            ]
        if "docx" in chosen:
            tasks.append((f"DOCX to PDF", 1, {
                "ostrel": f"{tool} document pdf {o} {shlex.quote(docx)}",
                "LibreOffice": f"soffice -env:UserInstallation=file://$(mktemp -d -p {profiles}) --headless "
                               f"--norestore --convert-to pdf --outdir {o} {shlex.quote(docx)}",
            }))

        inputs = f"{args.pages}-page PDF" + (f" and {args.docx_pages}-chapter Word document" if "docx" in chosen else "")
        print(f"{inputs}, median of {args.runs} runs taking turns, load {load_average():.1f} at the start; "
              f"ratios are ostrel's figure over the peer's\n")
        header = (f"{'task':<24}{'tool':<13}{'wall s':>8}{'cpu s':>8}{'peak MiB':>10}{'out MiB':>9}"
                  f"{'wall x':>8}{'cpu x':>8}{'peak x':>8}{'bytes x':>9}")
        print(header)
        print("-" * len(header))
        page_counts = {}
        lo_wall = None

        def count_pages(name, figures):
            counted = subprocess.run([args.tool, "count-pages", os.path.join(out, "report.pdf")],
                                     check=True, capture_output=True, text=True)
            return int(counted.stdout)

        for title, expected, commands in tasks:
            documents = title == "DOCX to PDF"
            runs = interleaved(commands, args.runs, out, count_pages if documents else None)
            results = {}
            for name, figures in runs.items():
                written = {r[4] for r in figures}
                if written != {expected}:
                    raise SystemExit(f"{name} wrote {written} files for '{title}', expected {expected}")
                results[name] = medians(figures)[:4]
                if documents:
                    page_counts[name] = figures[-1][5]
            if "LibreOffice" in results:
                lo_wall = results["LibreOffice"][0]
            ours = results["ostrel"]
            for name, (wall, cpu, peak, size) in results.items():
                line = f"{title:<24}{name:<13}{wall:>8.2f}{cpu:>8.2f}{peak / 1024:>10.1f}{size / 2**20:>9.2f}"
                if name != "ostrel":
                    line += "".join(f"{ratio(ours[i], figure):>{width}}"
                                    for i, (figure, width) in enumerate(zip((wall, cpu, peak, size), (8, 8, 8, 9))))
                print(line)
            print()
        if "docx" in chosen:
            print("PDF pages of the Word document: " + ", ".join(f"{name} {count}" for name, count in page_counts.items()))
            # In the running program the libraries are loaded and the fonts known before a conversion starts.
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            warm = subprocess.run([args.tool, "document-warm", str(args.runs), out, docx], check=True,
                                  capture_output=True, text=True)
            warm_seconds = float(warm.stdout)
            print(f"DOCX to PDF within a running ostrel: {warm_seconds:.3f} s, "
                  f"{ratio(warm_seconds, lo_wall)} of LibreOffice's cold time")
        print(f"load {load_average():.1f} at the end")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
