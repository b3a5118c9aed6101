#!/usr/bin/env python3
"""Plot and tabulate the sweep benchmark from its JSON output.

Usage: bench/plot.py RESULTS.json OUT.svg

Writes a log-log plot (SVG, drawn here without plotting libraries) of sweep time against
period for the checker's sweep (the split, with the block sweep behind it), today's block
sweep alone and the literal sweep over the greedy covers cover/L, and prints a Markdown
table of every candidate. The literal time is
scaled linearly from the residues it swept to those of a whole literal run (the counters
`residues` and `full_residues`). With --benchmark_repetitions the medians are used.
"""

import json
import math
import sys

UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def load(path):
    """Maps each benchmark name to (seconds per run, counters)."""
    with open(path, encoding="utf-8") as f:
        runs = json.load(f)["benchmarks"]
    medians = {r["run_name"] for r in runs if r.get("aggregate_name") == "median"}
    out = {}
    for r in runs:
        name = r["run_name"]
        if name in medians and r.get("aggregate_name") != "median":
            continue
        if name not in medians and r.get("run_type") == "aggregate":
            continue
        out[name] = (r["real_time"] * UNIT_SECONDS[r["time_unit"]], r)
    return out


def rows(results):
    """One row per candidate: name, period, classes, fast s, literal s (whole, scaled), timed share."""
    table = []
    for name, (fast, counters) in results.items():
        if not name.startswith("fast/"):
            continue
        candidate = name[len("fast/"):]
        literal = results.get("literal/" + candidate)
        if literal is None:
            continue
        seconds, lc = literal
        share = lc["residues"] / lc["full_residues"]
        block = results.get("block/" + candidate)
        marking = results.get("marking/" + candidate)
        table.append({
            "name": candidate,
            "period": int(counters["period"]),
            "classes": int(counters["classes"]),
            "fast": fast,
            "block": block[0] if block else float("nan"),
            "marking": marking[0] if marking else None,
            "literal": seconds / share,
            "share": share,
            "state": counters.get("state_KiB", float("nan")),
            "nodes": int(counters.get("split_nodes", 0)),
            "decided": int(counters.get("split_decided", 0)),
        })
    return table


def seconds_text(s):
    if s >= 1:
        return f"{s:.3g} s"
    if s >= 1e-3:
        return f"{s * 1e3:.3g} ms"
    return f"{s * 1e6:.3g} µs"


def markdown(table):
    lines = [
        "| candidate | period L | classes | sweep | block sweep | byte marking | literal sweep "
        "(timed share) | block / sweep | split nodes | split alone | sweep state |",
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|",
    ]
    for r in table:
        share = "whole" if r["share"] >= 1 else f"{r['share']:.0%}, scaled"
        marking = seconds_text(r["marking"]) if r["marking"] is not None else "-"
        lines.append(
            f"| {r['name']} | {r['period']} | {r['classes']} | {seconds_text(r['fast'])} | "
            f"{seconds_text(r['block'])} | {marking} | "
            f"{seconds_text(r['literal'])} ({share}) | {r['block'] / r['fast']:.1f}x | "
            f"{r['nodes']} | {'yes' if r['decided'] else 'no'} | {r['state']:.0f} KiB |")
    return "\n".join(lines)


def beyond_markdown(results):
    """The families beyond the command's limit: period, classes, time, split nodes."""
    lines = ["| family | period L | classes | time | split nodes |", "|---|---:|---:|---:|---:|"]
    for name, (seconds, c) in results.items():
        if name.startswith("beyond/"):
            lines.append(f"| {name[len('beyond/'):]} | {int(c['period'])} | {int(c['classes'])} | "
                         f"{seconds_text(seconds)} | {int(c['split_nodes'])} |")
    return "\n".join(lines)


def svg(table):
    width, height = 760, 500
    left, right, top, bottom = 80, 170, 30, 60
    series = sorted((r for r in table if r["name"].startswith("cover/")), key=lambda r: r["period"])
    xs = [r["period"] for r in series]
    ys = [t for r in series for t in (r["fast"], r["block"], r["literal"])]
    x0, x1 = math.floor(math.log10(min(xs))), math.ceil(math.log10(max(xs)))
    y0, y1 = math.floor(math.log10(min(ys))), math.ceil(math.log10(max(ys)))

    def px(x):
        return left + (math.log10(x) - x0) / (x1 - x0) * (width - left - right)

    def py(y):
        return height - bottom - (math.log10(y) - y0) / (y1 - y0) * (height - top - bottom)

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'font-family="sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="white"/>']
    for e in range(x0, x1 + 1):
        x = px(10 ** e)
        out.append(f'<line x1="{x:.1f}" y1="{top}" x2="{x:.1f}" y2="{height - bottom}" stroke="#ddd"/>')
        out.append(f'<text x="{x:.1f}" y="{height - bottom + 18}" text-anchor="middle">10'
                   f'<tspan dy="-6" font-size="9">{e}</tspan></text>')
    for e in range(y0, y1 + 1):
        y = py(10 ** e)
        out.append(f'<line x1="{left}" y1="{y:.1f}" x2="{width - right}" y2="{y:.1f}" stroke="#ddd"/>')
        out.append(f'<text x="{left - 8}" y="{y + 4:.1f}" text-anchor="end">10'
                   f'<tspan dy="-6" font-size="9">{e}</tspan></text>')
    out.append(f'<rect x="{left}" y="{top}" width="{width - left - right}" '
               f'height="{height - top - bottom}" fill="none" stroke="black"/>')
    out.append(f'<text x="{(left + width - right) / 2}" y="{height - 15}" text-anchor="middle">'
               'period L (residues)</text>')
    out.append(f'<text transform="translate(22,{(top + height - bottom) / 2}) rotate(-90)" '
               'text-anchor="middle">sweep time (s)</text>')

    for key, colour in (("literal", "#c0392b"), ("block", "#e39b2d"), ("fast", "#1f6fb2")):
        points = " ".join(f"{px(r['period']):.1f},{py(r[key]):.1f}" for r in series)
        out.append(f'<polyline points="{points}" fill="none" stroke="{colour}" stroke-width="2"/>')
        for r in series:
            out.append(f'<circle cx="{px(r["period"]):.1f}" cy="{py(r[key]):.1f}" r="3" '
                       f'fill="{colour}"/>')
    legend_x = width - right + 15
    out.append(f'<line x1="{legend_x}" y1="{top + 10}" x2="{legend_x + 25}" y2="{top + 10}" '
               'stroke="#c0392b" stroke-width="2"/>')
    out.append(f'<text x="{legend_x + 30}" y="{top + 14}">literal sweep</text>')
    out.append(f'<line x1="{legend_x}" y1="{top + 30}" x2="{legend_x + 25}" y2="{top + 30}" '
               'stroke="#e39b2d" stroke-width="2"/>')
    out.append(f'<text x="{legend_x + 30}" y="{top + 34}">block sweep</text>')
    out.append(f'<line x1="{legend_x}" y1="{top + 50}" x2="{legend_x + 25}" y2="{top + 50}" '
               'stroke="#1f6fb2" stroke-width="2"/>')
    out.append(f'<text x="{legend_x + 30}" y="{top + 54}">split sweep</text>')
    out.append(f'<text x="{legend_x}" y="{top + 78}">greedy covers by all</text>')
    out.append(f'<text x="{legend_x}" y="{top + 94}">divisors of L</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: plot.py RESULTS.json OUT.svg")
    results = load(sys.argv[1])
    table = rows(results)
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(svg(table))
    print(markdown(table))
    print()
    print(beyond_markdown(results))


if __name__ == "__main__":
    main()
