#!/usr/bin/env python3
"""Whole-process CPU time and peak RSS of commands, side by side in one run.

    bench/process_cpu.py [--runs N] [--warmup W] NAME=COMMAND ...

Each round starts every command once, in turn (so a shared machine's slow spells fall
on all of them alike), with standard output and error sent to /dev/null. The CPU time
of a run is the child's user plus system time and its peak RSS the child's ru_maxrss,
both from wait4 in a small static C launcher (compiled here with cc): a child forked
from Python itself would count Python's pages in its peak RSS. The table gives the
median (and the minimum) over the runs, the ratio of each median CPU time to the first
command's, and the exit status. Needs the Python standard library and a C compiler.
"""
import argparse
import os
import shlex
import statistics
import subprocess
import tempfile

# Runs argv[1..] with output to /dev/null and prints "user_us system_us maxrss_kib status".
LAUNCHER = r"""
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status;
  struct rusage ru;
  if (wait4(pid, &status, 0, &ru) < 0) return 2;
  printf("%ld %ld %ld %d\n", ru.ru_utime.tv_sec * 1000000L + ru.ru_utime.tv_usec,
         ru.ru_stime.tv_sec * 1000000L + ru.ru_stime.tv_usec, ru.ru_maxrss,
         WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}
"""

launcher = None


def run_once(argv):
    out = subprocess.run([launcher] + argv, capture_output=True, text=True, check=True).stdout
    user, system, maxrss, code = (int(x) for x in out.split())
    return (user + system) / 1e6, maxrss, code


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=300)
    parser.add_argument("--warmup", type=int, default=20)
    parser.add_argument("commands", nargs="+", metavar="NAME=COMMAND")
    args = parser.parse_args()
    global launcher
    tmp = tempfile.mkdtemp()
    with open(os.path.join(tmp, "launch.c"), "w") as f:
        f.write(LAUNCHER)
    launcher = os.path.join(tmp, "launch")
    subprocess.run(["cc", "-O2", "-static", "-o", launcher, os.path.join(tmp, "launch.c")],
                   check=True)
    named = []
    for spec in args.commands:
        name, _, command = spec.partition("=")
        named.append((name, shlex.split(command)))
    for _ in range(args.warmup):
        for _, argv in named:
            run_once(argv)
    cpu = {name: [] for name, _ in named}
    rss = {name: [] for name, _ in named}
    codes = {}
    for _ in range(args.runs):
        for name, argv in named:
            t, m, code = run_once(argv)
            cpu[name].append(t)
            rss[name].append(m)
            codes[name] = code
    base = statistics.median(cpu[named[0][0]])
    print(f"{args.runs} runs each, interleaved; CPU = user + system of the child")
    print(f"| command | median CPU | min CPU | ratio to {named[0][0]} | median peak RSS | status |")
    print("|---|---:|---:|---:|---:|---:|")
    for name, _ in named:
        med = statistics.median(cpu[name])
        print(f"| {name} | {med * 1e3:.3f} ms | {min(cpu[name]) * 1e3:.3f} ms | "
              f"{med / base:.2f} | {statistics.median(rss[name]) / 1024:.2f} MiB | {codes[name]} |")


if __name__ == "__main__":
    main()
