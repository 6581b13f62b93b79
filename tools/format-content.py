#!/usr/bin/env python3
"""Writes content JSON files the way designers keep them: two-space indents, and any list or object that
fits on its line kept on one line. Usage: format-content.py FILE..."""
import json
import sys

WIDTH = 110  # characters a line may hold, indent included


def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))


def render(value, indent):
    flat = compact(value)
    if len(flat) + indent <= WIDTH or not isinstance(value, (list, dict)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + render(item, indent + 2) for item in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = []
    for key, item in value.items():
        head = pad + json.dumps(key, ensure_ascii=False) + ": "
        items.append(head + render(item, indent + 2))
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def main(paths):
    for path in paths:
        with open(path, encoding="utf-8") as file:
            data = json.load(file)
        with open(path, "w", encoding="utf-8") as file:
            file.write(render(data, 0) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])
