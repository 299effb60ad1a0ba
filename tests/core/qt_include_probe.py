#!/usr/bin/env python3
"""Only the platform library sees Qt: a file that includes a Qt header builds with the platform
library's compile command and fails with any game library's, for want of the header.
usage: qt_include_probe.py <compile_commands.json> <source root>"""
import json, os, shlex, subprocess, sys, tempfile

commands, root = sys.argv[1], sys.argv[2]
entries = {os.path.relpath(e["file"], root): e for e in json.load(open(commands))}

def compile_as(source_file, probe):
    entry = entries[source_file]
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    args = [probe if os.path.abspath(os.path.join(entry["directory"], a)) == entry["file"] else a for a in args]
    out = args.index("-o")
    args[out + 1] = probe + ".o"
    return subprocess.run(args, cwd=entry["directory"], capture_output=True, text=True)

with tempfile.TemporaryDirectory() as scratch:
    probe = os.path.join(scratch, "probe.cpp")
    with open(probe, "w") as f:
        f.write("#include <QString>\nint probe() { return QString(\"x\").size(); }\n")
    platform = compile_as("src/platform/QtView.cpp", probe)
    if platform.returncode != 0:
        sys.exit("the platform library cannot include Qt:\n" + platform.stderr)
    failed = []
    for game_file in ["src/core/Client.cpp", "src/dispatch/Dispatch.cpp", "src/connection/Heartbeat.cpp",
                      "src/table/Walls.cpp", "src/media/Sound.cpp", "src/app/main.cpp"]:
        result = compile_as(game_file, probe)
        if result.returncode == 0 or "QString" not in result.stderr:
            failed.append(game_file)
    if failed:
        sys.exit("a Qt header builds in the folder of: " + ", ".join(failed))
print("Qt is seen by the platform library alone")
