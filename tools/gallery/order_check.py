#!/usr/bin/env python3
# Checks that gallery runs agree on the order of every two programs whose median frame costs differ
# by more than 20% in any of the runs: order_check.py run1/report.json run2/report.json ...
import json, itertools, sys
runs = [{p['name']: p['frameCostMicroseconds'] for p in json.load(open(f))['programs']} for f in sys.argv[1:]]
names = sorted(runs[0])
checked = broken = 0
for a, b in itertools.combinations(names, 2):
    for r in runs:
        lo, hi = sorted([r[a], r[b]])
        if hi > 1.2 * lo:
            checked += 1
            orders = {(x[a] < x[b]) for x in runs}
            if len(orders) > 1:
                broken += 1; print("order changes:", a, b, [(x[a], x[b]) for x in runs])
            break
print(f"{checked} pairs differ by more than 20% in some run; {broken} change order across the runs")
for n in names: print(f"  {n:24s}", [x[n] for x in runs])
