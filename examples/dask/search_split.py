"""Runs all N parts of `amberlode-search --split I/N` on a Dask cluster and joins their
answers: a cover that one part found, or, when every part finds none, one refutation that
`amberlode-verify-certificate` accepts, made by joining the parts' proofs.

    python3 examples/dask/search_split.py --parts N [--proof FILE] [--scheduler ADDRESS]
        [--workers N] [--search BINARY] [--time-limit S] -- MODULI or --divisors L --least M

It prints what amberlode-search prints and ends with its status: 0 and the candidate file
for a cover, 1 and "no residues for these moduli cover the integers" when none exists, 4
when a part stopped before its end (--time-limit), 2 for a wrong command line. Without
--scheduler a LocalCluster of --workers processes on this machine stands in for a
cluster; with --scheduler tcp://HOST:8786 every worker needs amberlode-search at the same
path.

The join. A part's proof is the whole tree above the split depth (every part walks it the
same way), with the nodes at that depth that belong to other parts written as "skip", and
a line "split I N depth" after the symmetry lines. Taking each skipped node's subtree from
the part that walked it gives the whole tree, an ordinary refutation; the checker then
verifies every line of it, so a join that went wrong is refused, never believed.
"""

import argparse
import os
import subprocess
import sys
import tempfile

NONE_LINE = "no residues for these moduli cover the integers\n"


def run_part(search, args, part, parts, time_limit=None):
    """(status, stdout, stderr, proof text) of one part, run on this worker."""
    with tempfile.TemporaryDirectory() as tmp:
        proof = os.path.join(tmp, "part.txt")
        command = [search, "--method", "exact", "--split", "%d/%d" % (part, parts),
                   "--proof", proof, *args]
        if time_limit is not None:
            command[1:1] = ["--time-limit", str(time_limit)]
        done = subprocess.run(command, capture_output=True, text=True)
        text = ""
        if done.returncode == 1 and os.path.exists(proof):
            with open(proof) as f:
                text = f.read()
        return done.returncode, done.stdout, done.stderr, text


class JoinError(Exception):
    pass


def children_of(line):
    fields = line.split()
    return len(fields) - 2 if fields and fields[0] in ("branch", "place") else 0


def parse_tree(lines, start):
    """The subtree whose first line is lines[start], as (line, children), and the index
    after it. A node "branch x n1 ... nk" or "place n r1 ... rk" has k children; every
    other node is a leaf."""
    root = (lines[start], [])
    stack = [(root, children_of(lines[start]))]
    i = start + 1
    while stack:
        node, left = stack[-1]
        if left == 0:
            stack.pop()
            continue
        stack[-1] = (node, left - 1)
        if i >= len(lines):
            raise JoinError("a part's proof ends inside its tree")
        child = (lines[i], [])
        node[1].append(child)
        i += 1
        stack.append((child, children_of(child[0])))
    return root, i


def merge(trees):
    """The one tree of the parts' `trees` (each (line, children)), skips filled in."""
    walked = [t for t in trees if t[0] != "skip"]
    if not walked:
        raise JoinError("a node of the split depth was walked by no part")
    first = walked[0]
    if any(t[0] != first[0] or len(t[1]) != len(first[1]) for t in walked):
        raise JoinError("the parts disagree at a node: %r" % first[0])
    if not first[1]:
        return first
    # A node walked by several parts lies above the split depth: all parts walked it.
    return (first[0], [merge([t[1][i] for t in walked]) for i in range(len(first[1]))])


def write_tree(tree, out):
    stack = [tree]
    while stack:
        line, children = stack.pop()
        out.append(line)
        stack.extend(reversed(children))


def join_refutations(texts):
    """One refutation from the proofs of all the parts of a split, in any order."""
    heads, trees, seen = None, [], set()
    for text in texts:
        lines = text.splitlines()
        split = next((i for i, l in enumerate(lines) if l.startswith("split ")), None)
        if split is None or not lines or lines[-1] != "end":
            raise JoinError("a proof that is not one part of a split")
        _, part, parts, _ = lines[split].split()
        seen.add(int(part))
        if heads is None:
            heads, count = lines[:split], int(parts)
        elif lines[:split] != heads or int(parts) != count:
            raise JoinError("the parts are not of one search")
        tree, after = parse_tree(lines, split + 1)
        if after != len(lines) - 1:
            raise JoinError("a part's proof goes on after its tree")
        trees.append(tree)
    if not texts or seen != set(range(count)):
        raise JoinError("the parts given are not all %d parts" % (count if texts else 0))
    out = list(heads)
    write_tree(merge(trees), out)
    return "\n".join(out + ["end"]) + "\n"


def search_split(client, search, args, parts, time_limit=None):
    """(status, stdout, stderr, joined proof or None) of all the parts run on `client`."""
    futures = client.map(run_part, [search] * parts, [args] * parts, range(1, parts + 1),
                         [parts] * parts, [time_limit] * parts, pure=False)
    results = client.gather(futures)
    for status, out, err, _ in results:
        if status not in (0, 1, 4):
            return status, out, err, None
    for status, out, err, _ in results:
        if status == 0:
            return 0, out, err, None
    stopped = [r for r in results if r[0] == 4]
    if stopped:
        return 4, "", "".join(sorted({r[2] for r in stopped})), None
    return 1, NONE_LINE, "", join_refutations([r[3] for r in results])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--parts", type=int, required=True)
    parser.add_argument("--proof", help="write the joined refutation into this file")
    parser.add_argument("--scheduler", help="address of a running scheduler")
    parser.add_argument("--workers", type=int, default=4, help="worker processes of the local cluster")
    parser.add_argument("--search", default="amberlode-search", help="the amberlode-search binary")
    parser.add_argument("--time-limit", type=float, help="of each part, in seconds")
    parser.add_argument("args", nargs="+", help="the moduli, or --divisors L --least M")
    args = parser.parse_args()
    if args.parts < 1:
        parser.error("--parts needs a number from 1")

    from distributed import Client, LocalCluster

    if args.scheduler:
        client, cluster = Client(args.scheduler), None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    try:
        status, out, err, proof = search_split(client, args.search, args.args, args.parts,
                                               args.time_limit)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    if proof is not None and args.proof:
        with open(args.proof, "w") as f:
            f.write(proof)
    sys.stdout.write(out)
    sys.stderr.write(err)
    return status


if __name__ == "__main__":
    sys.exit(main())
