#!/bin/sh
# Runs a test inside a D-Bus session of its own whose secret service is a gnome-keyring,
# unlocked, keeping its keyring files in a temporary home removed afterwards.
set -eu
home=$(mktemp -d "${TMPDIR:-/tmp}/lumora-keyring-XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
exec dbus-run-session -- sh -c 'echo lumora | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"' sh "$@"
