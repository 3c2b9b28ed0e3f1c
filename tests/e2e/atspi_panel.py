#!/usr/bin/python3
# Velmora as a screen reader reads it, through AT-SPI (python3-pyatspi on the accessibility bus of
# the current session bus). One command per run:
#   tree                  one JSON line per object of Velmora's windows, depth first
#   press NAME            presses the shown push button NAME through its "Press" action
#   set-value NAME VALUE  sets the current value of the shown slider NAME
#   names SECONDS         prints "ready", then one JSON line per name change, for SECONDS
# Exits 1 when Velmora or the object is not found.
import json
import sys

import pyatspi
from gi.repository import GLib


def velmora():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Velmora":
            return app
    sys.exit("Velmora is not on the accessibility bus")


def walk(obj, depth=0):
    if obj is None:
        return
    yield obj, depth
    for child in obj:
        yield from walk(child, depth + 1)


def describe(obj, depth):
    node = {
        "depth": depth,
        "role": obj.getRoleName(),
        "name": obj.name,
        "showing": obj.getState().contains(pyatspi.STATE_SHOWING),
    }
    try:
        value = obj.queryValue()
        node.update(value=value.currentValue, min=value.minimumValue, max=value.maximumValue)
    except NotImplementedError:
        pass
    try:
        text = obj.queryText()
        node["text"] = text.getText(0, -1)
    except NotImplementedError:
        pass
    return node


def shown(role, name):
    for obj, _ in walk(velmora()):
        if obj.getRole() == role and obj.name == name and obj.getState().contains(pyatspi.STATE_SHOWING):
            return obj
    sys.exit("no shown %s named %r" % (pyatspi.Role(role), name))


def main(argv):
    command = argv[1]
    if command == "tree":
        for window in velmora():
            for obj, depth in walk(window):
                print(json.dumps(describe(obj, depth)))
    elif command == "press":
        action = shown(pyatspi.ROLE_PUSH_BUTTON, argv[2]).queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names or not action.doAction(names.index("Press")):
            sys.exit("the button could not be pressed")
        print("pressed")
    elif command == "set-value":
        shown(pyatspi.ROLE_SLIDER, argv[2]).queryValue().currentValue = float(argv[3])
        print("set")
    elif command == "names":
        def changed(event):
            print(json.dumps({"role": event.source.getRoleName(), "name": event.source.name}), flush=True)

        pyatspi.Registry.registerEventListener(changed, "object:property-change:accessible-name")
        print("ready", flush=True)
        GLib.timeout_add(int(float(argv[2]) * 1000), pyatspi.Registry.stop)
        pyatspi.Registry.start()
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
