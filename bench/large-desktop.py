#!/usr/bin/env python3
"""Writes a large desktop and a tour-like driver script for it into a folder.

    bench/large-desktop.py applications 10000 /tmp/large   # 10,000 applications
    bench/large-desktop.py windows 100000 /tmp/large       # one with 100,000 windows

The folder gets desktop.json and tour.txt; run them with

    Kestrova --desktop /tmp/large/desktop.json --script /tmp/large/tour.txt --home /tmp/large/home

(under /usr/bin/time -v for the time and the peak memory). The desktops are
made afresh rather than kept in the repository: the largest run to tens of
megabytes.
"""

import json
import os
import sys

OWN = {
    "pid": 100,
    "bundleIdentifier": "com.kestrova.Kestrova",
    "name": "Kestrova",
    "bundlePath": "/Applications/Kestrova.app",
    "activationPolicy": "accessory",
    "self": True,
}

FINDER = {
    "pid": 101,
    "bundleIdentifier": "com.apple.finder",
    "name": "Finder",
    "frontmost": True,
    "windows": [{"number": 101000, "title": "Recents"}],
}


def window(number, title, index):
    # Cascaded, as a user's windows pile up, and all on the one screen.
    offset = index % 200
    return {"number": number, "title": title,
            "frame": {"x": 40 + offset, "y": 40 + offset, "width": 900, "height": 600}}


def applications(count):
    """`count` applications with three windows each. The switcher and the
    assign-shortcuts list sort them by name, so the fourth of the lists is
    Application 00004."""
    desktop = [OWN, FINDER]
    for i in range(1, count + 1):
        name = "Application %05d" % i
        pid = 1000 + i
        windows = [window(2000000 + i * 10 + w, "%s window %d" % (name, w + 1), i) for w in range(3)]
        desktop.append({"pid": pid, "bundleIdentifier": "com.example.app%d" % i, "name": name,
                        "windows": windows})
    script = """# The tour on a desktop of {count} applications.
status
close Welcome to Kestrova
press ctrl+tab
snapshot switcher.png
press escape
activate Application 00002
press ctrl+tab
activate Finder
shortcut
shortcut
press cmd+w
menu About Kestrova
close About Kestrova
activate Finder
menu Preferences
default miniMode true
shortcut
press cmd+w
default miniMode false
# Choosing an application opens the list of its windows.
press ctrl+tab
press down
press down
press down
press down
press return
drag 3 to 1
press 1
menu Assign Shortcuts
click 4 "Click to record shortcut"
press ctrl+alt+s
click 5 "Click to record shortcut"
press alt+cmd+t
snapshot assign-shortcuts.png
press cmd+w
press ctrl+tab
press alt+cmd+t
press 1
press ctrl+tab
press ctrl+alt+s
snapshot windows.png
press escape
default miniMode true
shortcut
snapshot mini.png
press alt+cmd+t
press 2
default miniMode false
wait 0.1
quit
""".format(count=count)
    return desktop, script


def windows(count):
    """A browser with `count` windows beside Finder: the switcher lists the
    two, Browser first."""
    browser = {"pid": 300, "bundleIdentifier": "com.example.browser", "name": "Browser",
               "windows": [window(300000 + i, "Article %d of the morning's reading" % (i + 1), i)
                           for i in range(count)]}
    script = """# The tour on a desktop with a browser of {count} windows.
status
close Welcome to Kestrova
press ctrl+tab
press down
press return
snapshot windows.png
drag 3 to 1
press escape
press ctrl+tab
press down
press return
press 3
menu Assign Shortcuts
click 1 "Click to record shortcut"
press ctrl+alt+s
press cmd+w
press ctrl+tab
press ctrl+alt+s
press 2
default miniMode true
shortcut
snapshot mini.png
press ctrl+alt+s
default miniMode false
wait 0.1
quit
""".format(count=count)
    return [OWN, FINDER, browser], script


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("applications", "windows") or not sys.argv[2].isdigit():
        sys.exit(__doc__)
    kind, count, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    running, script = (applications if kind == "applications" else windows)(count)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "desktop.json"), "w") as out:
        json.dump({"osVersion": "14.4.1", "trusted": True,
                   "screens": [{"x": 0, "y": 0, "width": 1512, "height": 982}],
                   "applications": running}, out)
    with open(os.path.join(folder, "tour.txt"), "w") as out:
        out.write(script)


if __name__ == "__main__":
    main()
