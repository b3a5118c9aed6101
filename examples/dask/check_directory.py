"""Checks every candidate file under a directory on a Dask cluster, and prints one
tab-separated line per file, sorted by path: the path, the exit status the command
`amberlode` gives it (0 or 1) and the line it prints, exactly as the command would.

    python3 examples/dask/check_directory.py DIRECTORY [--scheduler ADDRESS]
                                             [--workers N] [--partition-size N]

The paths are split into partitions of --partition-size files; each partition is read
and checked by one call of amberlode.check_many on a worker, so the work that crosses
the network is a list of paths out and a list of lines back. Without --scheduler, a
LocalCluster of --workers worker processes on this machine stands in for a cluster. With
--scheduler tcp://HOST:8786, the cluster that `dask-scheduler` and `dask-worker`
(Debian: python3-distributed) run: every worker needs amberlode installed and the
directory at the same path (a shared file system).
"""

import argparse
import os
import sys

import amberlode

NOT_UTF8 = "stream did not contain valid UTF-8"


def command_line(path, verdict):
    """The line the command prints for `verdict` on the file at `path`: a file that is not
    UTF-8 is named by its path there."""
    if verdict.rule is amberlode.Rule.NOT_UTF8:
        return f"FAIL: cannot read {path}: {NOT_UTF8}"
    return verdict.line


def check_partition(paths):
    """(path, status, line) for each file of `paths`, checked on this worker. The worker's
    own threads run partitions side by side (the checks release the GIL), so each
    partition is checked on one thread."""
    texts = []
    for path in paths:
        with open(path, "rb") as file:
            texts.append(file.read())
    verdicts = amberlode.check_many(texts, threads=1)
    return [(path, 0 if v else 1, command_line(path, v)) for path, v in zip(paths, verdicts)]


def candidate_paths(directory):
    """Every file under `directory` whose name ends in .txt, sorted."""
    found = []
    for folder, _, names in os.walk(directory):
        found += [os.path.join(folder, name) for name in names if name.endswith(".txt")]
    return sorted(found)


def check_directory(directory, client, partition_size=64):
    """The rows of check_partition for every candidate file under `directory`, sorted by
    path, computed on the cluster of `client`."""
    import dask.bag

    paths = candidate_paths(directory)
    if not paths:
        return []
    bag = dask.bag.from_sequence(paths, partition_size=partition_size)
    return sorted(bag.map_partitions(check_partition).compute(scheduler=client.get))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("directory")
    parser.add_argument("--scheduler", help="address of a running scheduler")
    parser.add_argument("--workers", type=int, default=4, help="worker processes of the local cluster")
    parser.add_argument("--partition-size", type=int, default=64)
    args = parser.parse_args()

    from distributed import Client, LocalCluster

    if args.scheduler:
        client = Client(args.scheduler)
        cluster = None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    try:
        for path, status, line in check_directory(args.directory, client, args.partition_size):
            sys.stdout.write(f"{path}\t{status}\t{line}\n")
    finally:
        client.close()
        if cluster is not None:
            cluster.close()


if __name__ == "__main__":
    main()
