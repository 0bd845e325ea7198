# Every end-to-end script's own home, so that no run reads the user's
# configuration (~/.config/glytab/glytab.cf), writes the user's history or
# reaches the user's display, and scripts running side by side share no
# folder. Source it, then:
#
#   own_home DIR   HOME=DIR/home with the XDG folders inside it, TMPDIR and
#                  XDG_RUNTIME_DIR under DIR, GLYTAB_HISTORY=off (a script
#                  that wants a history sets it after the call), and GLYTAB,
#                  DISPLAY and WAYLAND_DISPLAY unset (a run that wants a
#                  display names its own).

own_home() {
    export HOME="$1/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
    export XDG_RUNTIME_DIR="$1/run" TMPDIR="$1/tmp"
    mkdir -p "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR"
    chmod 1777 "$TMPDIR" # as /tmp is, for a run as another user
    chmod 0700 "$XDG_RUNTIME_DIR"
    export GLYTAB_HISTORY=off
    unset GLYTAB DISPLAY WAYLAND_DISPLAY
}
