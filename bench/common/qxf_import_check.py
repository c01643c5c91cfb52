#!/usr/bin/env python3
"""How much of QLC+'s fixture library becomes library models: runs `tavir-file import-qxf` on every
definition of a folder (Debian's qlcplus-data by default) into a temporary folder and prints how many
definitions were read or refused (and why), how many modes became models, how many were left out
(and why), what the models could not hold (notes by kind), and the time taken.

    bench/common/qxf_import_check.py [--build build] [--folder /usr/share/qlcplus/fixtures]

Run by hand; nothing is asserted. The wall time includes writing every model through a temporary
file flushed to disk, so it depends on the disk; the CPU time is the importer's own cost.
"""
import argparse
import collections
import json
import re
import resource
import subprocess
import sys
import tempfile
import time
from pathlib import Path

DEFAULT_FOLDER = "/usr/share/qlcplus/fixtures"


def note_kind(note):
    # The channel numbers vary; the sentence around them names the kind.
    return re.sub(r"[0-9, ]+(?= are| have|:)", " N", re.sub(r"\(.*\)", "(...)", note))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="the build folder with bin/tavir-file")
    parser.add_argument("--folder", default=DEFAULT_FOLDER, help="a folder of .qxf definitions")
    args = parser.parse_args()
    tool = Path(args.build) / "bin" / "tavir-file"
    if not tool.exists():
        sys.exit(f"{tool} not found: build the tavir-file target first")
    if not Path(args.folder).is_dir():
        sys.exit(f"{args.folder} is not a folder (install qlcplus-data, or pass --folder)")

    with tempfile.TemporaryDirectory() as out:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        started = time.monotonic()
        run = subprocess.run([str(tool), "import-qxf", args.folder, out], capture_output=True, text=True)
        wall = time.monotonic() - started
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if run.returncode not in (0, 1):
            sys.exit(f"tavir-file failed ({run.returncode}): {run.stderr}")
        report = json.loads(run.stdout)
        files = len(list(Path(out).glob("*.trt")))

    summary = report["summary"]
    refused = collections.Counter()
    left_out = collections.Counter()
    notes = collections.Counter()
    modes_with_notes = 0
    for definition in report["definitions"]:
        if "refused" in definition:
            refused[definition["refused"]] += 1
        for mode in definition.get("modes", []):
            if "leftOut" in mode:
                left_out[re.sub(r"[0-9]+ channels", "more than 40 channels", mode["leftOut"], count=1)] += 1
            modes_with_notes += bool(mode["notes"])
            for note in mode["notes"]:
                notes[note_kind(note)] += 1

    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    print(f"folder: {args.folder}")
    print(f"definitions: {summary['definitions']} read, {summary['refused']} refused")
    for reason, count in refused.most_common():
        print(f"  refused {count}: {reason}")
    print(f"modes: {summary['modes']}, models written: {summary['models']} ({files} .trt files), "
          f"left out: {summary['leftOut']}")
    for reason, count in left_out.most_common():
        print(f"  left out {count}: {reason}")
    print(f"models with notes: {modes_with_notes}")
    for kind, count in notes.most_common():
        print(f"  {count}: {kind}")
    print(f"time: {wall:.2f} s wall, {cpu:.2f} s CPU "
          f"({1000 * cpu / max(summary['definitions'], 1):.2f} ms CPU per definition)")


if __name__ == "__main__":
    main()
