#!/usr/bin/env python3
# Reads a Kdenlive generator description with a real XML parser and prints one line a
# parameter, fields separated by tabs: type, name, label, default, min, max, factor, the list
# values and the list texts (each joined by '|'). Exits 1, saying why, if the file is not XML or
# not a generator description as Kdenlive reads one.
import sys
import xml.etree.ElementTree as ET


def fail(why):
    print(f"{sys.argv[1]}: {why}", file=sys.stderr)
    sys.exit(1)


try:
    root = ET.parse(sys.argv[1]).getroot()
except ET.ParseError as e:
    fail(f"not XML: {e}")
if root.tag != "generator" or not root.get("tag") or root.get("id") != root.get("tag"):
    fail("the root is not <generator tag=SERVICE id=SERVICE>")
if not (root.findtext("name") or "").strip():
    fail("the generator has no <name>")
print("generator", root.get("tag"), root.findtext("name"), sep="\t")
for p in root.findall("parameter"):
    kind, name = p.get("type"), p.get("name")
    if not kind or not name or p.get("default") is None or not p.findtext("name"):
        fail(f"parameter {name!r} lacks a type, name, default or <name>")
    values = (p.get("paramlist") or "").split(";") if p.get("paramlist") is not None else []
    texts = (p.findtext("paramlistdisplay") or "").split(",") if values else []
    if len(values) != len(texts):
        fail(f"parameter {name!r} has {len(values)} list values and {len(texts)} texts")
    fields = [kind, name, p.findtext("name"), p.get("default"), p.get("min", ""),
              p.get("max", ""), p.get("factor", "1"), "|".join(values), "|".join(texts)]
    if any("\t" in f or "\n" in f for f in fields):
        fail(f"parameter {name!r} has a tab or line break in a field")
    print(*fields, sep="\t")
