# Sourced: starts a virtual X display (Xvfb) when DISPLAY is not set, and stops it on exit.
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 90 130); do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
            break
        fi
    done

    Xvfb ":$n" -screen 0 1280x800x24 -noreset -nolisten tcp >/dev/null 2>&1 &
    corvane_xvfb_pid=$!
    trap 'kill $corvane_xvfb_pid 2>/dev/null || true' EXIT
    export DISPLAY=":$n"

    for _ in $(seq 1 100); do
        if xdpyinfo >/dev/null 2>&1; then break; fi
        sleep 0.1
    done

    # A bare server has no window manager; JUCE asks for these atoms when it makes windows.
    for a in _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_WINDOW_TYPE WM_STATE WM_PROTOCOLS \
             WM_DELETE_WINDOW WM_TAKE_FOCUS _NET_WM_PING WM_CHANGE_STATE; do
        xprop -root -f "_P_$a" 32a -set "_P_$a" "$a" >/dev/null 2>&1 || true
    done
fi
