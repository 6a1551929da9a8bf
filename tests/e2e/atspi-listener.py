#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Listens on the accessibility bus as a screen reader does and prints every event of the kinds a
screen reader speaks from, one JSON object a line: the event, what its source is called, and what
the source's text holds at that moment. Prints "ready" once it listens, or "no bus" and ends with 3
when there is no accessibility bus to listen on."""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

EVENTS = [
    "object:text-changed",
    "object:text-caret-moved",
    "object:text-selection-changed",
    "object:property-change",
    "object:state-changed:focused",
    "object:state-changed:selected",
    "object:children-changed",
    "object:active-descendant-changed",
    "focus:",
    "window:activate",
]


def describe(accessible):
    seen = {}
    for key, read in (
        ("role", lambda a: a.get_role_name()),
        ("name", lambda a: a.get_name()),
        ("description", lambda a: a.get_description()),
        ("app", lambda a: a.get_application().get_name()),
    ):
        try:
            seen[key] = read(accessible)
        except Exception:  # noqa: BLE001 - a source may be gone already
            pass
    try:
        if "Text" in accessible.get_interfaces():
            count = Atspi.Text.get_character_count(accessible)
            seen["text"] = Atspi.Text.get_text(accessible, 0, count)
    except Exception:  # noqa: BLE001
        pass
    return seen


def heard(event):
    line = {"type": event.type, "detail1": event.detail1, "detail2": event.detail2}
    line["source"] = describe(event.source)
    data = event.any_data
    if isinstance(data, str):
        line["data"] = data
    elif isinstance(data, Atspi.Accessible):
        line["data"] = describe(data)
    elif data is not None:
        line["data"] = str(data)
    print(json.dumps(line), flush=True)


def main():
    Atspi.init()
    try:
        Atspi.get_desktop(0).get_child_count()
    except Exception as error:  # noqa: BLE001
        print("no bus: %s" % error, flush=True)
        return 3
    listener = Atspi.EventListener.new(heard)
    for kind in EVENTS:
        listener.register(kind)
    print("ready", flush=True)
    Atspi.event_main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
