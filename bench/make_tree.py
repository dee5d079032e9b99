#!/usr/bin/env python3
"""Builds a folder tree of one shape for the scan benchmark, with names of real length (list
lines of about 100 to 160 bytes on average).

    make_tree.py SHAPE FOLDERS ROOT

Shapes: wide (three levels, 100 x 100 below each top folder), random (each new folder goes
under a folder picked at random among all made so far, to depth 12), chains (long chains below
100 top folders), onewide (one folder with FOLDERS subfolders), deep (random attachment to depth
40, lines of up to 4,000 bytes) and longnames (the same with names of 200 to 250 bytes). The same arguments give the same
tree."""
import os
import random
import sys

WORDS = ("project archive quarterly report final draft backup photos holiday summer winter "
         "invoices clients design assets source build release notes meeting minutes budget "
         "contracts research data results analysis customer support music albums videos "
         "documents templates shared personal family school homework scans receipts").split()


def name(rng, words, index):
    parts = [rng.choice(WORDS).capitalize() for _ in range(words)]
    return "-".join(parts) + f"-{index}"


def build(shape, folders, root):
    rng = random.Random(f"{shape}-{folders}")
    os.makedirs(root)
    made = 0
    if shape == "wide":
        tops = max(1, folders // 10101)
        for i in range(tops):
            top = os.path.join(root, name(rng, 5, i))
            os.mkdir(top)
            for j in range(100):
                mid = os.path.join(top, name(rng, 5, j))
                os.mkdir(mid)
                for k in range(100):
                    os.mkdir(os.path.join(mid, name(rng, 5, k)))
    elif shape == "random":
        paths = [(root, 0)]
        while made < folders:
            parent, depth = paths[rng.randrange(len(paths))]
            if depth == 12:
                continue
            path = os.path.join(parent, name(rng, 1 + rng.randrange(2), made))
            if len(path) - len(root) > 240:
                continue
            os.mkdir(path)
            paths.append((path, depth + 1))
            made += 1
    elif shape == "chains":
        per_top = max(1, folders // 100)
        for i in range(100):
            top = os.path.join(root, name(rng, 2, i))
            os.mkdir(top)
            done = 0
            chain = 0
            while done < per_top:
                path = top
                for depth in range(min(20, per_top - done)):
                    path = os.path.join(path, name(rng, 1, chain * 20 + depth))
                    os.mkdir(path)
                    done += 1
                chain += 1
    elif shape in ("deep", "longnames"):
        # Homes of nested projects: each new folder under one picked at random to depth 40, lines
        # of up to 4,000 bytes; longnames gives every folder a name of 200 to 250 bytes.
        paths = [(root, 0)]
        while made < folders:
            parent, depth = paths[rng.randrange(len(paths))]
            if depth == 40:
                continue
            base = name(rng, 1 + rng.randrange(3), made)
            if shape == "longnames":
                base = (base + "-") * 30
                base = base[: 200 + rng.randrange(51) - len(str(made))] + str(made)
            path = os.path.join(parent, base)
            if len(path) - len(root) > 4000:
                continue
            os.mkdir(path)
            paths.append((path, depth + 1))
            made += 1
    elif shape == "onewide":
        top = os.path.join(root, "All-Customer-Projects-Archive")
        os.mkdir(top)
        for i in range(folders):
            os.mkdir(os.path.join(top, name(rng, 6 + rng.randrange(6), i)))
    else:
        sys.exit(f"unknown shape {shape}")


if __name__ == "__main__":
    shape, folders, root = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    build(shape, folders, root)
