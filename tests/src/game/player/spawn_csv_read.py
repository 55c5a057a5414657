#!/usr/bin/env python3
"""Reads the CSV file named on standard input with the csv module; prints each row's fields joined by '|'."""
import csv
import sys

path = sys.stdin.readline().strip()
with open(path, newline="") as f:
    for row in csv.reader(f):
        print("|".join(row))
