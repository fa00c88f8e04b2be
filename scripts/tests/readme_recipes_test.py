#!/usr/bin/env python3
"""Runs every command of the README's recipes as written.

The commands are the README's indented code blocks, read from the README
itself (a line ending in a backslash goes on in the next), so a recipe
changed there changes what runs here, and a command this test does not know
fails it. Each runs with bash in a folder that stands for the source tree
(its scripts, test data and docs, the build folders build/release and
build/rel both the build under test, whose programs are built already, and
scripts/build-programs.sh one that has nothing to build), with a home of its
own, the placeholders the README writes in capitals given the smallest
values and /tmp/dnc-site a folder of the test's. A command that starts a
program that waits for its user (the demo, a program started by hand) must
start one of the seven programs and leave it running a few seconds, when
it is ended.

    readme_recipes_test.py SOURCE_DIR BUILD_DIR
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The values of the placeholders, the smallest a recipe takes: two
# machines, a soak of six seconds, a program (and workstation) name, the
# shared folder mounted already.
PLACEHOLDERS = {
    r"\bMINUTES\b": "0.1",
    r"\bN\b": "2",
    r"\bNAME\b": "pellion",
    r"\bSHARED\b": "~/n",
    r" \[WINDOWS\]": " ~/windows",
    r" \[FOLDER \[SEED\]\]": " /tmp/soak-site",
    # The smallest memory band: one limit, one run.
    r"KORV_MEMORY_BAND_MB=110-130": "KORV_MEMORY_BAND_MB=120-120",
    r"KORV_MEMORY_BAND_RUNS=3": "KORV_MEMORY_BAND_RUNS=1",
}
# How each command runs. "ends": to its end, exit code 0. "stays": a program
# that waits for its user, up for STAY_SECONDS and then ended. "suite": the
# test command itself, which runs this test (.ci/run runs it), not run
# here. "configure": the configuration of a build folder, which here
# configures one of the test's in the source tree, not the build under test.
KNOWN = {
    "scripts/demo.sh": "stays",
    "scripts/run-demo-program.sh NAME": "stays",
    "scripts/make-shared-installation.sh SHARED NAME [WINDOWS]": "ends",
    "mkdir -p ~/shop/n": "ends",
    "scripts/make-shared-installation.sh ~/shop/n design1 ~/shop/design1": "ends",
    "scripts/make-shared-installation.sh ~/shop/n shopfloor ~/shop/shopfloor": "ends",
    "KORVALINE_WINDIR=~/shop/design1 build/release/bin/pellion": "stays",
    "scripts/test.sh": "suite",
    "scripts/test_desktop.sh": "suite",
    "cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORV_TESTS=ON -DKORV_MEMORY_SERIES=ON": "configure",
    "cmake --build build/rel && ctest --test-dir build/rel -R desktop_memory_limits_test --output-on-failure": "ends",
    "KORV_MEMORY_SERIES=1 KORV_MEMORY_BAND_MB=110-130 KORV_MEMORY_BAND_RUNS=3 "
    "build/rel/bin/desktop_test --gtest_filter=MemoryLimitsTest.TheDesignProgram*": "ends",
    "cmake --build build/rel --target dnc_download_benchmark": "ends",
    "build/rel/bin/dnc_download_benchmark make /tmp/dnc-site N": "ends",
    "build/rel/bin/dnc_download_benchmark /tmp/dnc-site": "ends",
    "KORV_DNC_SERVER=dnc_minimal_peer build/rel/bin/dnc_download_benchmark /tmp/dnc-site": "ends",
    "scripts/site-soak.sh MINUTES [FOLDER [SEED]]": "ends",
}
STAY_SECONDS = 3
START_SECONDS = 120
PROGRAMS = {"calvory", "pellion", "ibrant", "yarlow", "quennet", "jorrel", "filter"}
LIMIT_SECONDS = 300


def recipes(readme):
    """The commands of the README's indented code blocks, in order."""
    commands = []
    lines = open(readme, encoding="utf-8").read().split("\n")
    previous_blank = True
    in_block = False
    pending = ""
    for line in lines:
        if line.startswith("    ") and (in_block or previous_blank):
            in_block = True
            text = line.strip()
            if text.endswith("\\"):
                pending += text[:-1].strip() + " "
                continue
            commands.append(pending + text)
            pending = ""
        elif line.strip():
            in_block = False
        previous_blank = not line.strip()
    return commands


def stand_in_tree(source, build, place):
    """A folder that stands for the source tree, as described above."""
    root = os.path.join(place, "tree")
    os.makedirs(os.path.join(root, "scripts"))
    for entry in os.listdir(os.path.join(source, "scripts")):
        if entry != "build-programs.sh":
            os.symlink(os.path.join(source, "scripts", entry), os.path.join(root, "scripts", entry))
    stub = os.path.join(root, "scripts", "build-programs.sh")
    with open(stub, "w", encoding="utf-8") as out:
        out.write("#!/usr/bin/env bash\n# The programs are built already.\n")
    os.chmod(stub, 0o755)
    for entry in ("testdata", "docs", "cmake"):
        os.symlink(os.path.join(source, entry), os.path.join(root, entry))
    os.makedirs(os.path.join(root, "build"))
    for name in ("release", "rel"):
        os.symlink(build, os.path.join(root, "build", name))
    return root


def as_run(command, place):
    text = command
    for written, value in PLACEHOLDERS.items():
        text = re.sub(written, value, text)
    return text.replace("/tmp/dnc-site", os.path.join(place, "dnc-site")).replace(
        "/tmp/soak-site", os.path.join(place, "soak-site"))


def program_started(child):
    """Whether one of the seven programs runs in the child's process group
    within START_SECONDS (the scripts before it may build and install)."""
    deadline = time.monotonic() + START_SECONDS
    while time.monotonic() < deadline and child.poll() is None:
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry, encoding="utf-8") as stat:
                    group = int(stat.read().rsplit(")", 1)[1].split()[2])
                program = os.path.basename(os.readlink("/proc/%s/exe" % entry))
            except (OSError, ValueError, IndexError):
                continue
            if group == child.pid and program in PROGRAMS:
                return True
        time.sleep(0.2)
    return False


def run(command, how, root, env, place, source):
    """Runs one command; a line saying what went wrong, or None."""
    text = as_run(command, place)
    if how == "configure":
        root = source
        text = text.replace("build/rel", os.path.join(place, "configured"))
    child = subprocess.Popen(["bash", "-c", text], cwd=root, env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, start_new_session=True)
    if how == "stays":
        started = program_started(child)
        time.sleep(STAY_SECONDS)
        ended = child.poll()
        if ended is None:
            os.killpg(child.pid, signal.SIGTERM)
        try:
            said = child.communicate(timeout=60)[0]
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, signal.SIGKILL)
            said = child.communicate()[0]
        if ended is not None:
            return "ended with %d before its user: %s" % (ended, said.decode(errors="replace"))
        if not started:
            return "no program of the suite started within %d s: %s" % (START_SECONDS, said.decode(errors="replace"))
        return None
    try:
        said = child.communicate(timeout=LIMIT_SECONDS)[0]
    except subprocess.TimeoutExpired:
        os.killpg(child.pid, signal.SIGKILL)
        child.communicate()
        return "took more than %d s" % LIMIT_SECONDS
    if child.returncode != 0:
        return "exit %d: %s" % (child.returncode, said.decode(errors="replace"))
    return None


def main():
    source, build = (os.path.abspath(a) for a in sys.argv[1:3])
    commands = recipes(os.path.join(source, "README.md"))
    failures = [("a command this test does not know how to run", c) for c in commands if c not in KNOWN]
    failures += [("a command the README no longer gives", c) for c in KNOWN if c not in commands]
    with open(os.path.join(source, ".ci", "run"), encoding="utf-8") as ci:
        if "\nscripts/test.sh\n" not in ci.read():
            failures.append(("the CI script does not run the test command", "scripts/test.sh"))
    place = tempfile.mkdtemp(prefix="readme-recipes-")
    try:
        root = stand_in_tree(source, build, place)
        env = dict(os.environ, HOME=os.path.join(place, "home"), QT_QPA_PLATFORM="offscreen")
        env.pop("KORVALINE_WINDIR", None)
        os.makedirs(os.path.join(env["HOME"], "n"))
        for command in commands:
            how = KNOWN.get(command)
            if how == "suite":
                continue
            started = time.monotonic()
            why = run(command, how, root, env, place, source)
            print("%5.1f s  %s" % (time.monotonic() - started, as_run(command, place)), flush=True)
            if why:
                failures.append((why, command))
    finally:
        shutil.rmtree(place, ignore_errors=True)
    for why, command in failures:
        print("FAILED: %s\n  %s" % (command, why))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
