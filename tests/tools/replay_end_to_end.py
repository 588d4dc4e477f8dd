#!/usr/bin/env python3
"""End-to-end checks of corvane-replay: the real main window plays a script, and the files
Corvane writes (traffic log, settings, snapshots) are checked afterwards."""

import csv
import os
import re
import stat
import struct
import subprocess
import sys
import tempfile
import json
import unittest
import zlib

REPLAY = None
# Where the main list's rows begin in a snapshot of the log view: below the filter bar and the
# column header.
LIST_TOP = 58


def run_replay(folder, script_text, timeout=240):
    home = os.path.join(folder, "home")
    os.makedirs(home, exist_ok=True)
    script = os.path.join(folder, "script.txt")
    with open(script, "w", encoding="utf-8") as f:
        f.write(script_text)
    env = dict(os.environ, HOME=home)
    env.pop("XDG_CONFIG_HOME", None)
    return subprocess.run([REPLAY, "script.txt"], cwd=folder, env=env, capture_output=True,
                          text=True, timeout=timeout)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return struct.unpack(">II", head[16:24])


def read_png(path):
    """Decodes an 8-bit, non-interlaced RGB or RGBA PNG into (width, height, rows of (r, g, b))."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0 and colour in (2, 6)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else up_left)
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def count_pixels(rows, area, test):
    x0, y0, x1, y1 = area
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(rows[y][x]))


def log_lines(folder):
    with open(os.path.join(folder, "MidiTraffic.log"), encoding="utf-8") as f:
        return f.read().splitlines()


class ReplayEndToEnd(unittest.TestCase):
    def test_three_devices_are_logged_in_order_with_snapshots_and_settings(self):
        devices = [("Keys", "usb-keys"), ("Drum \"Pad\"", "usb-pads"), ("Clock Box", "din-clock")]
        lines = [f'device "{name.replace(chr(34), chr(92) + chr(34))}" {ident}' for name, ident in devices]
        expected = []
        for i in range(300):
            t = i * 2
            kind = i % 3
            if kind == 0:
                note = 36 + i % 48
                lines.append(f'{t} "Keys" 90 {note:02X} 64')
                expected.append(f"Note On: {note} ")
            elif kind == 1:
                lines.append(f'{t} "Drum \\"Pad\\"" 99 {i % 128:02X} 00')
                expected.append(f"Note Off: {i % 128} Velocity: 0 (Channel: 10)")
            else:
                lines.append(f'{t} "Clock Box" F8')
                expected.append("MIDI Clock - ")
            if i == 150:
                lines.append(f"{t} snapshot shots/middle.png")
        lines.append("700 snapshot shots/end.png")

        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, "\n".join(lines) + "\n")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])

            log = log_lines(folder)
            self.assertRegex(log[0], r"^=== Corvane Log Started: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d ===$")
            self.assertEqual(len(log), 301)
            stamp = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (.*) \(Channel: \d+\)$")
            for line, want in zip(log[1:], expected):
                match = stamp.match(line)
                self.assertIsNotNone(match, line)
                self.assertIn(want, line)

            for shot in ("shots/middle.png", "shots/end.png"):
                width, height = png_size(os.path.join(folder, shot))
                self.assertGreaterEqual(width, 600)
                self.assertGreaterEqual(height, 300)

            settings = os.path.join(folder, "home", ".config", "Corvane", "settings.xml")
            with open(settings, encoding="utf-8") as f:
                text = f.read()
            self.assertIn("<CorvaneSettings", text)
            self.assertIn('enabledMidiDevices="usb-keys;usb-pads;din-clock"', text)

    def test_the_cascade_view_shows_one_coloured_stack_per_device(self):
        lines = ['device "Keys" k1', 'device "Pads" p1', '0 position "Pads" 0.5 0.9 0 -1']
        for i in range(20):
            lines.append(f'{i * 20} "Keys" 90 {60 + i:02X} 64')
            lines.append(f'{i * 20 + 5} "Pads" B0 {i:02X} 40')
        lines.append("900 snapshot cascade.png")

        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, "\n".join(lines) + "\n")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            width, height, rows = read_png(os.path.join(folder, "cascade.png"))

            def green(p):
                return p[1] > 60 and p[0] < 40 and p[2] < 40

            def yellow(p):
                return p[0] > 60 and p[1] > 60 and p[2] < 40

            left = (0, height // 3, width // 4, height)
            middle = (width // 2 - 20, height // 3, width // 2 + width // 4, height)
            self.assertGreater(count_pixels(rows, left, green), 200, "note-on stack at the left")
            self.assertEqual(count_pixels(rows, left, yellow), 0)
            self.assertGreater(count_pixels(rows, middle, yellow), 200, "controller stack in the middle")
            self.assertEqual(count_pixels(rows, middle, green), 0)
            self.assertEqual(count_pixels(rows, (0, 0, width, height // 3), lambda p: p != (0, 0, 0)), 0,
                             "nothing above the stacks")

    def test_switching_to_the_log_view_shows_the_log_rows(self):
        lines = ['device "Keys" k1']
        lines += [f'{i * 10} "Keys" 90 {40 + i:02X} 64' for i in range(30)]
        lines += ["300 menu 101", "3500 snapshot log.png"]

        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, "\n".join(lines) + "\n")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            width, height, rows = read_png(os.path.join(folder, "log.png"))

            def white(p):
                return min(p) > 160

            # Above the status line at the bottom.
            lit = [y for y in range(height - 24) if any(white(rows[y][x]) for x in range(0, width // 2))]
            self.assertTrue(lit, "no text at all")
            # Banner plus 30 rows, one below the other from the top; nothing further down.
            self.assertLess(lit[0], 20)
            self.assertGreater(lit[-1], 31 * 12)
            self.assertLess(lit[-1], 31 * 24)
            self.assertEqual(count_pixels(rows, (0, 0, width, height // 3),
                                          lambda p: p[1] > 60 and p[0] < 40 and p[2] < 40), 0,
                             "no green cascade lines in the log view")

    def test_a_channel_switched_off_in_the_settings_window_is_filtered_out(self):
        script = "\n".join([
            'device "Keys" keys-1',
            'device "Pads" pads-1',
            '0 "Keys" 99 24 64',        # channel 10, before the switch: passes
            '10 channel "Keys" 10 off',
            '20 "Keys" 99 25 64',       # channel 10 of Keys: dropped
            '30 "Keys" 90 26 64',       # channel 1 of Keys: passes
            '40 "Pads" 99 27 64',       # channel 10 of another device: passes
            '50 "Keys" F8',             # no channel: passes
            '60 channel "Keys" 10 on',
            '70 "Keys" 99 28 64',       # back on
        ]) + "\n"
        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, script)
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            log = log_lines(folder)[1:]
            notes = [re.search(r"Note On: (\d+)", line).group(1) for line in log if "Note On" in line]
            self.assertEqual(notes, ["36", "38", "39", "40"])
            self.assertEqual(len(log), 5)

    def test_a_chosen_theme_colours_every_window_and_is_kept(self):
        themes = {"Light": (0xff, 0xff, 0xff), "Dark": (0x1e, 0x1e, 0x1e), "Forest": (0x37, 0x4a, 0x1f)}
        lines = ['device "Keys" k1', 'device "Pads" p1', "0 menu 1"]
        for i in range(12):
            lines.append(f'{10 + i * 10} "Keys" 90 {60 + i:02X} 64')
            lines.append(f'{15 + i * 10} "Pads" B0 {i:02X} 40')
        t = 300
        for name in themes:
            lines += [f'{t} set "Corvane Settings" "Theme" "{name}"',
                      f"{t + 400} snapshot settings-{name}.png \"Corvane Settings\"",
                      f'{t + 450} snapshot cascade-{name}.png "Corvane"',
                      f"{t + 500} menu 101",
                      f'{t + 1200} snapshot log-{name}.png "Corvane"',
                      f"{t + 1250} menu 100"]
            t += 1500

        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, "\n".join(lines) + "\n")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            keep = os.environ.get("CORVANE_SNAPSHOT_DIR")
            for name, background in themes.items():
                for view in ("settings", "cascade", "log"):
                    path = os.path.join(folder, f"{view}-{name}.png")
                    if keep:
                        os.makedirs(keep, exist_ok=True)
                        with open(path, "rb") as src, open(os.path.join(keep, f"theme-{name}-{view}.png"), "wb") as dst:
                            dst.write(src.read())
                width, height, rows = read_png(os.path.join(folder, f"settings-{name}.png"))
                self.assertEqual(rows[height - 3][width // 2], background, f"settings panel under {name}")

            with open(os.path.join(folder, "home", ".config", "Corvane", "settings.xml"), encoding="utf-8") as f:
                self.assertIn('theme="Forest"', f.read())

    def test_the_find_bar_marks_what_it_finds_under_dark_and_light(self):
        lines = ['device "Keys" k1', 'device "Pads" p1', "0 menu 1", "5 menu 101"]
        for i in range(8):
            lines.append(f'{10 + i * 10} "Keys" 90 {60 + i:02X} 64')
            lines.append(f'{15 + i * 10} "Pads" B0 {i:02X} 40')
        lines += ["1500 menu 300", '1510 set "Corvane" "Find" "pads"', '1520 click "Corvane" "Next"']
        t = 1600
        for name in ("Dark", "Light"):
            lines += [f'{t} set "Corvane Settings" "Theme" "{name}"', f'{t + 400} snapshot find-{name}.png "Corvane"']
            t += 500

        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, "\n".join(lines) + "\n")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            keep = os.environ.get("CORVANE_SNAPSHOT_DIR")
            for name in ("Dark", "Light"):
                path = os.path.join(folder, f"find-{name}.png")
                if keep:
                    os.makedirs(keep, exist_ok=True)
                    with open(path, "rb") as src, open(os.path.join(keep, f"find-{name}.png"), "wb") as dst:
                        dst.write(src.read())
                width, height, rows = read_png(path)
                # The chosen match is framed in amber: one frame, two rows of it across the list.
                framed = [y for y in range(height) if sum(1 for x in range(width) if rows[y][x] == (0xff, 0xb3, 0x00)) > width // 2]
                self.assertTrue(2 <= len(framed) <= 4, f"{name}: rows {framed}")
                # The found rows (the eight of Pads) are tinted: more red than blue beside the list's
                # plain rows, at the left edge where no text is drawn.
                tinted = [y for y in range(height) if rows[y][2][0] > rows[y][2][2] + 20]
                bands = sum(1 for i, y in enumerate(tinted) if i == 0 or y != tinted[i - 1] + 1)
                self.assertEqual(bands, 8, f"{name}: tinted rows {tinted}")

    def test_a_saved_capture_replays_to_the_same_log_as_a_script_and_as_a_midi_file(self):
        lines = ['device "Keys" k1', 'device "Pads \\"Live\\"" p1']
        for i in range(40):
            lines.append(f'{i * 7} "Keys" 90 {40 + i:02X} {20 + i:02X}')
            lines.append(f'{i * 7 + 3} "Pads \\"Live\\"" B1 {i:02X} 40')
            if i % 10 == 0:
                lines.append(f'{i * 7 + 4} "Keys" F8')
        lines += ['300 "Pads \\"Live\\"" F0 43 10 4C 00 00 7E 00 F7',
                  '400 menu 102', '410 "Keys" 80 40 00', '420 menu 102',
                  '500 menu 8 capture.txt', '510 menu 7 "capture one.mid"', '520 menu 9 dump.syx']

        def without_times(folder):
            return [line[24:] for line in log_lines(folder)[1:]]

        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, "\n".join(lines) + "\n")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            original = without_times(folder)
            self.assertEqual(len(original), 40 * 2 + 4 + 1 + 1, "the message sent while paused is logged too")
            with open(os.path.join(folder, "dump.syx"), "rb") as f:
                self.assertEqual(f.read(), bytes.fromhex("F0 43 10 4C 00 00 7E 00 F7"))

            with open(os.path.join(folder, "capture.txt"), encoding="utf-8") as f:
                script = f.read()
            with tempfile.TemporaryDirectory() as again:
                result = run_replay(again, script)
                self.assertEqual(result.returncode, 0, result.stderr[-2000:])
                self.assertEqual(without_times(again), original)

            with tempfile.TemporaryDirectory() as again:
                with open(os.path.join(folder, "capture one.mid"), "rb") as src, \
                        open(os.path.join(again, "song.mid"), "wb") as dst:
                    dst.write(src.read())
                env = dict(os.environ, HOME=os.path.join(again, "home"))
                env.pop("XDG_CONFIG_HOME", None)
                result = subprocess.run([REPLAY, "song.mid", "--speed", "4"], cwd=again, env=env,
                                        capture_output=True, text=True, timeout=240)
                self.assertEqual(result.returncode, 0, result.stderr[-2000:])
                # A MIDI file keeps everything but the clock, device by device.
                replayed = without_times(again)
                self.assertEqual(sorted(replayed), sorted(line for line in original if "Clock" not in line))

    def test_the_data_file_records_what_the_cascade_view_showed(self):
        script = "\n".join([
            'device "Keys \\"88\\"" keys-1',
            '0 "Keys \\"88\\"" 90 3C 64',
            '5 "Clock" F8',
            '10 "Pads" F0 7E 7F 06 01 F7',
            '20 menu 101',
            '30 "Keys \\"88\\"" 90 3D 64',   # in the log view: not recorded
            '40 menu 100',
            '50 "Keys \\"88\\"" B0 07 7F',
        ]) + "\n"
        with tempfile.TemporaryDirectory() as folder:
            for run in range(2):
                result = run_replay(folder, script)
                self.assertEqual(result.returncode, 0, result.stderr[-2000:])

            # The first run's document moved on to MidiData.1.json when the second started.
            documents = []
            for name in ("MidiData.1.json", "MidiData.json"):
                with open(os.path.join(folder, "home", ".config", "Corvane", name), encoding="utf-8") as f:
                    text = f.read()
                decoder, found, position = json.JSONDecoder(), [], 0
                while position < len(text):
                    document, position = decoder.raw_decode(text, position)
                    found.append(document)
                self.assertEqual(len(found), 1, name)
                documents += found
            self.assertEqual(len(documents), 2, "one complete document per run")

            for document in documents:
                events = document["midi_events"]
                self.assertEqual([e["device"] for e in events], ['Keys "88"', "Clock", "Pads", 'Keys "88"'])
                self.assertEqual([e["type"] for e in events], ["NoteOn", "Clock", "SysEx", "ControlChange"])
                self.assertEqual(events[0]["noteName"], "C4")
                self.assertEqual(events[2]["rawData"], [240, 126, 127, 6, 1, 247])
                self.assertEqual(events[3]["value"], 127)
                self.assertIsInstance(document["insights"], list)

    def test_closing_the_main_window_quits_and_saves_the_settings(self):
        script = '0 "Keys" 90 3C 64\n100 close\n5000 "Keys" 90 3D 64\n'
        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, script, timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            self.assertEqual(len(log_lines(folder)), 2, "the line after the close is never played")
            settings = os.path.join(folder, "home", ".config", "Corvane", "settings.xml")
            with open(settings, encoding="utf-8") as f:
                text = f.read()
            self.assertIn('<CorvaneSettings enabledMidiDevices="" theme="System"/>', text)

    def test_quit_from_the_file_menu_completes_every_file(self):
        lines = ['device "Keys" k1']
        lines += [f'{i * 5} "Keys" 90 {40 + i:02X} 64' for i in range(50)]
        lines += ['300 "Keys" F0 7E 7F 06 01 F7', "400 menu 11", '5000 "Keys" 90 3D 64', "5100 menu 101"]
        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, "\n".join(lines) + "\n", timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            log = log_lines(folder)
            self.assertEqual(len(log), 1 + 51, "every line before the quit, none after it")
            self.assertIn("SysEx", log[-1])
            documents = read_documents(os.path.join(folder, "home", ".config", "Corvane", "MidiData.json"))
            self.assertEqual(len(documents), 1, "one complete document")
            self.assertEqual(len(documents[0]["midi_events"]), 51)
            layout = os.path.join(folder, "home", ".config", "Corvane")
            with open(os.path.join(layout, "settings.xml"), encoding="utf-8") as f:
                self.assertIn("<CorvaneSettings", f.read())

    def test_every_window_at_100_and_200_percent_under_dark_and_light(self):
        windows = {"main": "Corvane", "settings": "Corvane Settings", "keys": "Keyboard Shortcuts",
                   "about": "About Corvane", "performance": "Performance Settings",
                   "routing": "Midi Routing To Display Menu", "position": "Position Control",
                   "appearance": "Cascade Mode Settings"}
        backgrounds = {"Light": (0xff, 0xff, 0xff), "Dark": (0x1e, 0x1e, 0x1e)}
        lines = ['device "Keys" k1', '0 "Keys" 90 3C 64', "10 menu 1", "20 menu 200", "30 menu 202",
                 "40 menu 6", "50 menu 3", "60 menu 5", "70 menu 2"]
        t = 100
        for theme in backgrounds:
            for scale in ("100%", "200%"):
                lines += [f'{t} set "Corvane Settings" "Theme" "{theme}"',
                          f'{t + 10} set "Corvane Settings" "UI Scale" "{scale}"',
                          f"{t + 20} menu 200", f"{t + 30} menu 202"]
                lines += [f'{t + 600} snapshot {key}-{theme}-{scale[:-1]}.png "{title}"' for key, title in windows.items()]
                t += 1000

        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, "\n".join(lines) + "\n")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            keep = os.environ.get("CORVANE_SNAPSHOT_DIR")
            for theme, background in backgrounds.items():
                for scale in ("100", "200"):
                    for key in windows:
                        path = os.path.join(folder, f"{key}-{theme}-{scale}.png")
                        if keep:
                            os.makedirs(keep, exist_ok=True)
                            with open(path, "rb") as src, open(os.path.join(keep, f"scale-{key}-{theme}-{scale}.png"), "wb") as dst:
                                dst.write(src.read())
                        width, height = png_size(path)
                        # Pixel for pixel as shown: every window within the 1280 x 800 screen.
                        self.assertLessEqual(width, 1280, path)
                        self.assertLessEqual(height, 800, path)
                    for key in ("keys", "about"):
                        width, height, rows = read_png(os.path.join(folder, f"{key}-{theme}-{scale}.png"))
                        self.assertEqual(rows[2][2], background, f"{key} under {theme}")
                        text = count_pixels(rows, (0, 0, width, height), lambda p: p != background)
                        self.assertGreater(text, 500, f"{key} shows its text")
                # Twice the scale, twice the pixels for the same text.
                small = png_size(os.path.join(folder, f"about-{theme}-100.png"))
                large = png_size(os.path.join(folder, f"about-{theme}-200.png"))
                self.assertGreater(large[0] * large[1], small[0] * small[1] * 2)
            with open(os.path.join(folder, "home", ".config", "Corvane", "settings.xml"), encoding="utf-8") as f:
                self.assertIn('uiScale="200"', f.read())

    def test_a_malformed_script_names_the_line_and_feeds_nothing(self):
        script = '0 "Keys" 90 3C 64\n5 "Keys" 90 3C\n'
        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, script)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("line 2", result.stderr)
            self.assertFalse(os.path.exists(os.path.join(folder, "MidiTraffic.log")))

    def test_view_menu_commands_run_on_the_message_thread(self):
        script = '0 "Keys" 90 3C 64\n10 menu 101\n20 "Keys" 80 3C 00\n30 menu 100\n'
        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, script)
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            self.assertEqual(len(log_lines(folder)), 3)

            # An id that is no menu command is an error naming its line, like a missing control.
            result = run_replay(folder, script + '40 menu 999\n50 "Keys" 90 3D 64\n')
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("line 5", result.stderr)
            self.assertIn("999", result.stderr)
            self.assertEqual(len(log_lines(folder)), 3, "the rest is not played")

    def test_devices_routed_to_display_windows_show_there_and_follow_the_view(self):
        grid = '"Midi Routing To Display Menu"'
        lines = ['device "Keys" k1', 'device "Pads" p1', '0 position "Pads" 0.5 0.9 0 -1', "0 menu 3",
                 f'10 click {grid} "New Window"', f'20 click {grid} "New Window"',
                 f'30 click {grid} "Keys -> A"', f'40 click {grid} "Pads -> A"', f'50 click {grid} "Pads -> B"']
        for i in range(20):
            lines.append(f'{100 + i * 20} "Keys" 90 {60 + i:02X} 64')
            lines.append(f'{105 + i * 20} "Pads" B0 {i:02X} 40')
        lines += ['900 snapshot a.png "A"', '900 snapshot b.png "B"', f"900 snapshot grid.png {grid}",
                  "1000 menu 101", '1010 "Pads" B0 01 02', "1100 menu 100", '1200 snapshot a-back.png "A"']

        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, "\n".join(lines) + "\n")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])

            def green(p):
                return p[1] > 60 and p[0] < 40 and p[2] < 40

            def yellow(p):
                return p[0] > 60 and p[1] > 60 and p[2] < 40

            for shot, want_green in (("a.png", True), ("b.png", False), ("a-back.png", True)):
                width, height, rows = read_png(os.path.join(folder, shot))
                self.assertGreaterEqual((width, height), (400, 300), shot)
                left = (0, height // 3, width // 4, height)
                middle = (width // 2 - 20, height // 3, width // 2 + width // 4, height)
                self.assertGreater(count_pixels(rows, middle, yellow), 100, shot + ": the Pads controllers")
                if want_green:
                    self.assertGreater(count_pixels(rows, left, green), 100, shot + ": the Keys notes")
                else:
                    self.assertEqual(count_pixels(rows, (0, 0, width, height), green), 0, shot + ": no Keys notes")

            width, height = png_size(os.path.join(folder, "grid.png"))
            self.assertGreaterEqual(width, 600)
            self.assertEqual(len(log_lines(folder)), 42, "every message is logged, routed or not")

    def test_a_control_that_does_not_exist_stops_the_script_with_an_error(self):
        script = "\n".join(['device "Keys" k1', '0 "Keys" 90 3C 64', '10 menu 3',
                            '20 click "Midi Routing To Display Menu" "No Such Button"',
                            '30 "Keys" 90 3D 64']) + "\n"
        missing_window = '0 "Keys" 90 3C 64\n10 set "Nowhere" "Red" 3\n'
        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, script)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("line 4", result.stderr)
            self.assertIn("No Such Button", result.stderr)
            self.assertEqual(len(log_lines(folder)), 2, "the rest is not played, what was played is logged")
            settings = os.path.join(folder, "home", ".config", "Corvane", "settings.xml")
            self.assertTrue(os.path.exists(settings), "the normal shutdown wrote the settings")

            result = run_replay(folder, missing_window)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("line 2", result.stderr)
            self.assertIn("Nowhere", result.stderr)

    def test_the_log_view_hides_a_clock_flood_with_one_click_and_keeps_the_choice(self):
        lines = ['device "Keys" k1', "0 menu 101"]
        for i in range(300):
            lines.append(f'{10 + i} "Keys" F8')
            if i % 100 == 50:
                lines.append(f'{10 + i} "Keys" 90 {60 + i // 100:02X} 64')
        lines += ['400 click "Corvane" "Clock"', "1500 snapshot log.png"]

        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, "\n".join(lines) + "\n")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            width, height, rows = read_png(os.path.join(folder, "log.png"))

            # Rows of light text below the bar and the column header: the banner and the three
            # notes, nothing else.
            lit = [y for y in range(LIST_TOP, height - 24) if any(min(rows[y][x]) > 160 for x in range(0, width // 2))]
            bands = sum(1 for i, y in enumerate(lit) if i == 0 or y != lit[i - 1] + 1)
            self.assertEqual(bands, 4)
            self.assertEqual(len(log_lines(folder)), 304, "the log file keeps every line")

            settings = os.path.join(folder, "home", ".config", "Corvane", "settings.xml")
            with open(settings, encoding="utf-8") as f:
                self.assertIn('logFilters="hide=Clock;fold=0"', f.read())

            # The next start shows the list as it was left.
            result = run_replay(folder, 'device "Keys" k1\n0 menu 101\n10 "Keys" F8\n20 "Keys" 90 3C 64\n3000 snapshot again.png\n')
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            width, height, rows = read_png(os.path.join(folder, "again.png"))
            lit = [y for y in range(LIST_TOP, height - 24) if any(min(rows[y][x]) > 160 for x in range(0, width // 2))]
            self.assertEqual(sum(1 for i, y in enumerate(lit) if i == 0 or y != lit[i - 1] + 1), 2)

    def test_decoded_rows_say_what_two_devices_mean_and_the_log_keeps_its_words(self):
        synth = 'Synth, \\"B\\"'
        messages = [
            ("Keys", "B0 63 01", "CC 99 Value: 1 Ch=1 (Channel: 1)"),
            ("Keys", "B0 62 23", "CC 98 Value: 35 Ch=1 (Channel: 1)"),
            ("Keys", "B0 06 40", "CC 6 Value: 64 Ch=1 (Channel: 1)"),
            ("Keys", "B0 26 00", "CC 38 Value: 0 Ch=1 (Channel: 1)"),
            (synth, "B1 65 00", "CC 101 Value: 0 Ch=2 (Channel: 2)"),
            (synth, "B1 64 00", "CC 100 Value: 0 Ch=2 (Channel: 2)"),
            (synth, "B1 06 02", "CC 6 Value: 2 Ch=2 (Channel: 2)"),
            (synth, "B1 26 32", "CC 38 Value: 50 Ch=2 (Channel: 2)"),
            (synth, "F0 7E 10 06 02 41 1A 02 05 00 01 00 00 00 F7", "SysEx Message: Size=15 bytes (Channel: 1)"),
        ]
        # 01:02:03:04 at 25 fps, piece by piece.
        for piece in ["04", "10", "23", "30", "42", "50", "61", "72"]:
            messages.append(("Keys", "F1 " + piece, "Unknown MIDI Message: Status Byte: 0xF1 (Channel: 2)"))

        lines = ['device "Keys" k1', f'device "{synth}" s1', "0 menu 101"]
        lines += [f'{10 + i} "{device}" {data}' for i, (device, data, _) in enumerate(messages)]
        lines += ["3000 menu 10 rows.csv", "3100 menu 10 rows.txt"]

        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, "\n".join(lines) + "\n")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])

            # The traffic log is written as it always was: the words of each message, no meaning.
            logged = log_lines(folder)[1:]
            self.assertEqual([line[24:] for line in logged], [text for _, _, text in messages])
            for line in logged:
                self.assertRegex(line, r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} ")

            with open(os.path.join(folder, "rows.csv"), encoding="utf-8", newline="") as f:
                records = list(csv.reader(f))
            self.assertEqual(records[0], ["Time", "Device", "Message", "Channel", "Data"])
            rows = records[1:]
            by_message = {row[2]: row for row in rows}

            def row_starting(text):
                found = [row for row in rows if row[2].startswith(text)]
                self.assertTrue(found, f"no row starts with {text!r}: {[r[2] for r in rows]}")
                return found[-1]

            # One row per meaning: the messages it was made of are folded under it, their bytes in Data.
            self.assertEqual(len(rows), 5, [r[2] for r in rows])
            self.assertTrue(rows[0][2].startswith("=== Corvane Log Started"))
            self.assertEqual(row_starting("NRPN 1/35 = 8192")[1:],
                             ["Keys", "NRPN 1/35 = 8192", "1", "B0 63 01 | B0 62 23 | B0 06 40 | B0 26 00"])
            rpn = row_starting("RPN 0/0 Pitch Bend Sensitivity = 2 semitones 50 cents")
            self.assertEqual((rpn[1], rpn[3], rpn[4]), ('Synth, "B"', "2", "B1 65 00 | B1 64 00 | B1 06 02 | B1 26 32"))
            reply = row_starting("Identity Reply")
            self.assertEqual(reply[1], 'Synth, "B"')
            self.assertIn("Roland", reply[2])
            self.assertEqual(reply[4], "F0 7E 10 06 02 41 1A 02 05 00 01 00 00 00 F7")
            mtc = row_starting("MTC 01:02:03:06 25 fps")
            self.assertEqual((mtc[1], mtc[4]), ("Keys", "F1 04 | F1 10 | F1 23 | F1 30 | F1 42 | F1 50 | F1 61 | F1 72"))
            self.assertNotIn("CC 99 Value: 1 Ch=1", by_message, "a part of a meaning has no row of its own")
            for row in rows[1:]:
                self.assertRegex(row[0], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}$")

            with open(os.path.join(folder, "rows.txt"), encoding="utf-8") as f:
                text = f.read()
            self.assertIn("Keys  NRPN 1/35 = 8192  Ch 1  B0 63 01 | B0 62 23 | B0 06 40 | B0 26 00", text)

    def test_muting_note_on_for_all_and_moving_a_device_through_the_panels(self):
        settings = '"Cascade Mode Settings"'
        lines = ['device "Keys" k1', 'device "Pads" p1', '0 "Keys" 90 3C 64',
                 f'10 set {settings} "Mute Note On" on', f'15 set {settings} "Override Mode" on',
                 f'20 click {settings} "Apply"',
                 f'30 click {settings} "Refresh Display"',
                 '40 menu 5', '50 set "Position Control" "Target Device" "Pads"',
                 '60 click "Position Control" "Real-time Apply"', '70 set "Position Control" "Y Anchor" 0.3',
                 '80 set "Position Control" "X Anchor" 0.5']
        for i in range(15):
            lines.append(f'{100 + i * 10} "Keys" 90 {60 + i:02X} 64')
            lines.append(f'{105 + i * 10} "Pads" B0 {i:02X} 40')
        lines += ["400 snapshot main.png"]

        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, "\n".join(lines) + "\n")
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            width, height, rows = read_png(os.path.join(folder, "main.png"))

            def green(p):
                return p[1] > 60 and p[0] < 40 and p[2] < 40

            def yellow(p):
                return p[0] > 60 and p[1] > 60 and p[2] < 40

            self.assertEqual(count_pixels(rows, (0, 0, width, height), green), 0, "note-ons are muted")
            upper_middle = (width // 2 - 20, 0, width, int(height * 0.32) + 30)
            self.assertGreater(count_pixels(rows, upper_middle, yellow), 100, "the Pads lines moved up")
            self.assertEqual(count_pixels(rows, (0, int(height * 0.5), width, height), yellow), 0,
                             "nothing left at the old anchor")
            self.assertEqual(sum(1 for line in log_lines(folder) if "Note On" in line), 16,
                             "muting changes the picture, not the log")

            path = os.path.join(folder, "home", ".config", "Corvane", "DisplaySettings.xml")
            with open(path, encoding="utf-8") as f:
                text = f.read()
            self.assertRegex(text, r'name="ALL"[^>]*muteNoteOn="1"', "the choices are kept for the next start")


def read_documents(path):
    """The data file as a stream of JSON documents; fails the test when any part does not parse."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    decoder, documents, position = json.JSONDecoder(), [], 0
    while True:
        while position < len(text) and text[position] in " \t\r\n":
            position += 1
        if position >= len(text):
            return documents
        document, position = decoder.raw_decode(text, position)
        documents.append(document)


def start_replay(folder, script_text):
    home = os.path.join(folder, "home")
    os.makedirs(home, exist_ok=True)
    with open(os.path.join(folder, "script.txt"), "w", encoding="utf-8") as f:
        f.write(script_text)
    env = dict(os.environ, HOME=home)
    env.pop("XDG_CONFIG_HOME", None)
    return subprocess.Popen([REPLAY, "script.txt"], cwd=folder, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def flood(count, step_ms=1):
    return "\n".join(['device "Keys" k1'] + [f'{i * step_ms // 10} "Keys" 90 {i % 128:02X} 64' for i in range(count)]) + "\n"


def wait_for_log_lines(folder, count, timeout=30):
    import time
    end = time.time() + timeout
    path = os.path.join(folder, "MidiTraffic.log")
    while time.time() < end:
        if os.path.exists(path):
            with open(path, encoding="utf-8", errors="replace") as f:
                if sum(1 for _ in f) >= count:
                    return True
        time.sleep(0.05)
    return False


class DataSafetyEndToEnd(unittest.TestCase):
    def data_file(self, folder):
        return os.path.join(folder, "home", ".config", "Corvane", "MidiData.json")

    def test_sigterm_mid_flood_completes_every_file(self):
        with tempfile.TemporaryDirectory() as folder:
            # Paced at one message a millisecond, so that the message loop also waits now and
            # then: a sanitizer runtime delivers a signal only when the receiving thread does.
            process = start_replay(folder, flood(200000, step_ms=10))
            self.assertTrue(wait_for_log_lines(folder, 200), "the flood started")
            process.send_signal(15)
            out, err = process.communicate(timeout=60)
            self.assertEqual(process.returncode, 128 + 15, err[-2000:])
            self.assertIn("interrupted", err)

            documents = read_documents(self.data_file(folder))
            self.assertEqual(len(documents), 1)
            events = documents[0]["midi_events"]
            logged = log_lines(folder)[1:]
            self.assertGreater(len(events), 0)
            self.assertEqual(len(logged), len(events), "every recorded event was logged, none lost")
            self.assertTrue(os.path.exists(os.path.join(folder, "home", ".config", "Corvane", "settings.xml")))

    def test_a_killed_run_leaves_a_file_the_next_run_makes_readable(self):
        with tempfile.TemporaryDirectory() as folder:
            process = start_replay(folder, flood(200000))
            self.assertTrue(wait_for_log_lines(folder, 200))
            process.kill()
            process.communicate(timeout=60)
            with open(self.data_file(folder), encoding="utf-8") as f:
                damaged = f.read()
            with self.assertRaises(ValueError):
                read_documents(self.data_file(folder))

            result = run_replay(folder, '0 "Keys" 90 3C 64\n')
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            self.assertIn("MidiData.json", result.stderr, "the repair is told on standard error")

            # The killed run's repaired document moved on to MidiData.1.json; the new run's starts the file.
            config = os.path.join(folder, "home", ".config", "Corvane")
            previous = os.path.join(config, "MidiData.1.json")
            self.assertEqual(len(read_documents(previous)), 1)
            documents = read_documents(self.data_file(folder))
            self.assertEqual(len(documents), 1)
            self.assertEqual(len(documents[0]["midi_events"]), 1)
            # Nothing lost: the killed run's bytes are in the document or in the side file.
            moved = "".join(open(os.path.join(config, name), encoding="utf-8").read()
                            for name in os.listdir(config) if name.startswith("MidiData.damaged-"))
            with open(previous, encoding="utf-8") as f:
                repaired = f.read()
            kept = repaired[:len(damaged) - len(moved)]
            self.assertEqual(kept + moved, damaged)

    def test_a_custom_log_path_leaves_the_default_log_alone(self):
        with tempfile.TemporaryDirectory() as folder:
            config = os.path.join(folder, "home", ".config", "Corvane")
            os.makedirs(config)
            custom = os.path.join(folder, "elsewhere", "traffic.log")
            with open(os.path.join(config, "settings.xml"), "w", encoding="utf-8") as f:
                f.write(f'<CorvaneSettings enabledMidiDevices="k1;unplugged-synth" customLogFilePath="{custom}"/>')
            with open(os.path.join(folder, "MidiTraffic.log"), "w", encoding="utf-8") as f:
                f.write("yesterday's log\n")

            result = run_replay(folder, 'device "Keys" k1\n0 "Keys" 90 3C 64\n')
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            with open(os.path.join(folder, "MidiTraffic.log"), encoding="utf-8") as f:
                self.assertEqual(f.read(), "yesterday's log\n")
            with open(custom, encoding="utf-8") as f:
                self.assertIn("Note On: 60", f.read())
            with open(os.path.join(config, "settings.xml"), encoding="utf-8") as f:
                self.assertIn('enabledMidiDevices="k1;unplugged-synth"', f.read(), "an absent input stays enabled")

    def test_a_second_program_on_the_same_folder_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            first = start_replay(folder, flood(100000, step_ms=10))
            self.assertTrue(wait_for_log_lines(folder, 50))
            second = subprocess.run([REPLAY, "script.txt"], cwd=folder, capture_output=True, text=True, timeout=60,
                                    env=dict(os.environ, HOME=os.path.join(folder, "home")))
            self.assertNotEqual(second.returncode, 0)
            self.assertIn("another Corvane", second.stderr)
            first.send_signal(15)
            first.communicate(timeout=60)
            self.assertEqual(len(read_documents(self.data_file(folder))), 1, "the second run wrote nothing")

    def test_scripts_that_are_not_text_name_their_line(self):
        with tempfile.TemporaryDirectory() as folder:
            for data, line in ((b'0 "Keys" F8\n5 "Keys" F8\x00\n10 nonsense\n', "line 2"),
                               (b'0 "Keys" F8\n\n7 "K\xff" F8\n', "line 3")):
                with open(os.path.join(folder, "script.txt"), "wb") as f:
                    f.write(data)
                result = subprocess.run([REPLAY, "script.txt"], cwd=folder, capture_output=True, text=True,
                                        timeout=60, env=dict(os.environ, HOME=os.path.join(folder, "home")))
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(line, result.stderr)
                self.assertFalse(os.path.exists(os.path.join(folder, "MidiTraffic.log")))

    def test_files_others_wrote_are_read_strictly(self):
        with tempfile.TemporaryDirectory() as folder:
            env = dict(os.environ, HOME=os.path.join(folder, "home"))
            env.pop("XDG_CONFIG_HOME", None)

            def replay(name, timeout=60):
                return subprocess.run([REPLAY, name], cwd=folder, capture_output=True, text=True,
                                      timeout=timeout, env=env)

            # A malformed MIDI file: refused before anything plays, naming track and offset.
            track = b"\x00\x3c\x40\x00\xff\x2f\x00"
            with open(os.path.join(folder, "bad.mid"), "wb") as f:
                f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track)
            result = replay("bad.mid")
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertIn("track 1, byte offset 23: data byte 0x3C with no status byte", result.stderr)
            self.assertFalse(os.path.exists(os.path.join(folder, "MidiTraffic.log")))

            # A pipe where the script should be: refused at once instead of waiting for a writer.
            os.mkfifo(os.path.join(folder, "pipe.txt"))
            result = replay("pipe.txt", timeout=30)
            self.assertEqual(result.returncode, 2, result.stderr)
            self.assertIn("a pipe (FIFO)", result.stderr)

            # A damaged settings file: moved aside, named, and the run goes on with defaults.
            config = os.path.join(folder, "home", ".config", "Corvane")
            os.makedirs(config)
            with open(os.path.join(config, "settings.xml"), "wb") as f:
                f.write(b"<a>" * 50000)
            with open(os.path.join(folder, "script.txt"), "w", encoding="utf-8") as f:
                f.write('device "Keys" k1\n0 "Keys" 90 3C 64\n100 close\n')
            result = replay("script.txt", timeout=240)
            self.assertEqual(result.returncode, 0, result.stderr)
            moved = [n for n in os.listdir(config) if n.startswith("settings.damaged-")]
            self.assertEqual(len(moved), 1, os.listdir(config))
            self.assertIn("moved to " + moved[0], result.stderr)
            with open(os.path.join(config, moved[0]), "rb") as f:
                self.assertEqual(f.read(), b"<a>" * 50000)

    def test_without_a_display_both_programs_say_so_and_touch_nothing(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "script.txt"), "w", encoding="utf-8") as f:
                f.write('0 "Keys" F8\n')
            env = dict(os.environ, HOME=os.path.join(folder, "home"))
            env.pop("DISPLAY", None)
            result = subprocess.run([REPLAY, "script.txt"], cwd=folder, capture_output=True, text=True, timeout=60,
                                    env=env)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("display", result.stderr)
            self.assertFalse(os.path.exists(os.path.join(folder, "MidiTraffic.log")))
            self.assertFalse(os.path.exists(os.path.join(folder, "home", ".config")))

            # The program's command is "corvane", built beside the tool.
            app = os.path.join(os.path.dirname(REPLAY), "..", "..", "..", "corvane_artefacts")
            for root, _, files in os.walk(app):
                if "corvane" in files:
                    result = subprocess.run([os.path.join(root, "corvane")], cwd=folder, capture_output=True,
                                            text=True, timeout=60, env=env)
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn("display", result.stderr)
                    self.assertFalse(os.path.exists(os.path.join(folder, "home", ".config")))
                    break
            else:
                self.fail("the corvane program was not found beside the replay tool")


def replay_env(folder):
    env = dict(os.environ, HOME=os.path.join(folder, "home"))
    env.pop("XDG_CONFIG_HOME", None)
    return env


def write_script(folder, script_text):
    os.makedirs(os.path.join(folder, "home"), exist_ok=True)
    path = os.path.join(folder, "script.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write(script_text)
    return path


def run_shell(folder, shell_text, timeout=240):
    """Runs a bash command line with $REPLAY set to the tool, from the folder."""
    env = dict(replay_env(folder), REPLAY=REPLAY)
    return subprocess.run(["bash", "-c", shell_text], cwd=folder, env=env, capture_output=True, text=True,
                          timeout=timeout)


def whole_log_lines(test, path):
    """The log's lines; every one is the banner or a whole time-stamped line, and it ends with a line break."""
    with open(path, "rb") as f:
        data = f.read()
    test.assertTrue(data.endswith(b"\n"), "the log ends with a whole line")
    lines = data.decode("utf-8").splitlines()
    test.assertRegex(lines[0], r"^=== Corvane Log Started: ")
    for line in lines[1:]:
        test.assertRegex(line, r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} Note On: \d+ \(\S+\) Vel=100 Ch=1 \(Channel: 1\)$")
    return lines


def send_once_catchable(process, signal_number, delay):
    """Sends the signal `delay` seconds after the start, or later if the program's own code has
    not run by then: a signal that arrives while the system is still loading the program meets
    the default action, which no program can change. The program's code takes the signal in
    hand before main (a handler for SIGTERM and SIGHUP, SIGINT blocked until its watcher
    exists), which /proc shows."""
    import time
    time.sleep(delay)
    end = time.time() + 5
    while time.time() < end:
        try:
            with open(f"/proc/{process.pid}/status", encoding="ascii") as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
        except OSError:
            break
        bit = 1 << (signal_number - 1)
        if (int(fields["SigCgt"], 16) | int(fields["SigBlk"], 16)) & bit:
            break
        time.sleep(0.001)
    process.send_signal(signal_number)


def tmpfs_allowed():
    """Whether this machine lets a user namespace mount a tmpfs (unshare and mount permitted)."""
    try:
        with tempfile.TemporaryDirectory() as folder:
            return subprocess.run(["unshare", "-Urm", "sh", "-c", f"mount -t tmpfs -o size=64k tmpfs {folder}"],
                                  capture_output=True, timeout=30).returncode == 0
    except (OSError, subprocess.SubprocessError):
        return False


class HostileEndToEnd(unittest.TestCase):
    """What a hostile machine does to the files and the process, checked from outside."""

    def config(self, folder):
        return os.path.join(folder, "home", ".config", "Corvane")

    def test_saves_and_snapshots_refuse_special_files_and_name_their_line(self):
        cases = [("7", "pipe.mid"), ("8", "pipe.txt"), ("9", "pipe.syx"), ("snapshot", "pipe.png")]
        with tempfile.TemporaryDirectory() as folder:
            for command, name in cases:
                with self.subTest(command):
                    path = os.path.join(folder, name)
                    os.mkfifo(path)
                    action = f"snapshot {name}" if command == "snapshot" else f"menu {command} {name}"
                    script = f'device "Keys" k1\n0 "Keys" F0 7E 7F 06 01 F7\n10 {action}\n20 "Keys" 90 3C 64\n'
                    result = run_replay(folder, script)
                    self.assertNotEqual(result.returncode, 0, result.stderr[-2000:])
                    self.assertIn("line 3", result.stderr)
                    self.assertIn(path, result.stderr)
                    self.assertIn("named pipe", result.stderr)
                    self.assertTrue(stat.S_ISFIFO(os.lstat(path).st_mode), "the pipe is still a pipe")
                    self.assertEqual(len(log_lines(folder)), 2, "the rest is not played; the log is complete")

    def test_a_snapshot_through_a_link_writes_the_linked_file_and_keeps_the_link(self):
        with tempfile.TemporaryDirectory() as folder:
            os.makedirs(os.path.join(folder, "real"))
            with open(os.path.join(folder, "real", "shot.png"), "w") as f:
                f.write("old")
            os.symlink("real/shot.png", os.path.join(folder, "shot.png"))
            result = run_replay(folder, '0 "Keys" 90 3C 64\n10 snapshot shot.png\n')
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            self.assertTrue(os.path.islink(os.path.join(folder, "shot.png")))
            self.assertGreaterEqual(png_size(os.path.join(folder, "real", "shot.png"))[0], 600)

    def test_a_save_into_a_missing_folder_names_its_line_and_fails_the_run(self):
        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, '0 "Keys" 90 3C 64\n10 menu 8 missing/capture.txt\n20 "Keys" 90 3D 64\n')
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("line 2", result.stderr)
            self.assertIn("could not save", result.stderr)
            self.assertEqual(len(log_lines(folder)), 2)
            self.assertTrue(os.path.exists(os.path.join(self.config(folder), "settings.xml")),
                            "shut down the normal way")

    def test_a_lock_that_cannot_be_taken_refuses_the_run(self):
        with tempfile.TemporaryDirectory() as folder:
            os.makedirs(os.path.join(self.config(folder), "corvane.lock"))
            result = run_replay(folder, '0 "Keys" 90 3C 64\n', timeout=60)
            self.assertEqual(result.returncode, 3, result.stderr[-2000:])
            self.assertIn(os.path.join(self.config(folder), "corvane.lock"), result.stderr)
            self.assertFalse(os.path.exists(os.path.join(folder, "MidiTraffic.log")), "nothing was written")

    def check_interrupted_run(self, folder, process, signal_number):
        out, err = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 128 + signal_number, err[-2000:])
        self.assertIn(f"interrupted by signal {signal_number}", err)
        # Whatever the run got to write is complete.
        data = os.path.join(self.config(folder), "MidiData.json")
        events = [e for document in read_documents(data) for e in document["midi_events"]] if os.path.exists(data) else []
        log = os.path.join(folder, "MidiTraffic.log")
        if os.path.exists(log):
            lines = whole_log_lines(self, log)
            self.assertEqual(len(lines) - 1, len(events), "every recorded event was logged, none lost")
        return events

    def test_sigint_and_sighup_mid_flood_complete_every_file(self):
        for signal_number in (2, 1):
            with self.subTest(signal_number), tempfile.TemporaryDirectory() as folder:
                process = start_replay(folder, flood(200000, step_ms=10))
                self.assertTrue(wait_for_log_lines(folder, 200), "the flood started")
                process.send_signal(signal_number)
                events = self.check_interrupted_run(folder, process, signal_number)
                self.assertGreater(len(events), 0)
                self.assertTrue(os.path.exists(os.path.join(self.config(folder), "settings.xml")))

    def test_a_signal_at_the_very_start_is_answered_truly(self):
        for signal_number, delay in ((2, 0.01), (2, 0.05), (15, 0.01), (1, 0.01)):
            with self.subTest((signal_number, delay)), tempfile.TemporaryDirectory() as folder:
                process = start_replay(folder, flood(2000, step_ms=10))
                send_once_catchable(process, signal_number, delay)
                self.check_interrupted_run(folder, process, signal_number)

    def test_a_file_size_limit_keeps_the_whole_lines_that_fit_and_is_told_once(self):
        with tempfile.TemporaryDirectory() as folder:
            write_script(folder, flood(4000, step_ms=10))
            result = run_shell(folder, 'ulimit -f 64; exec "$REPLAY" script.txt')
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            lines = whole_log_lines(self, os.path.join(folder, "MidiTraffic.log"))
            self.assertGreater(len(lines), 100, "the lines that fit are kept")
            self.assertLessEqual(os.path.getsize(os.path.join(folder, "MidiTraffic.log")), 64 * 1024)
            self.assertEqual(result.stderr.count("could not write to the traffic log"), 1, result.stderr[-2000:])
            self.assertIn("File too large", result.stderr)

    def test_a_working_folder_deleted_before_the_start_is_told(self):
        with tempfile.TemporaryDirectory() as folder:
            script = write_script(folder, '0 "Keys" 90 3C 64\n')
            result = run_shell(folder, f'mkdir gone && cd gone && rmdir ../gone && exec "$REPLAY" {script}')
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            self.assertEqual(result.stderr.count("working folder no longer exists"), 1, result.stderr[-2000:])
            self.assertIn("MidiTraffic.log", result.stderr)

    def test_a_small_disk_keeps_whole_lines_and_a_full_one_is_told(self):
        if not tmpfs_allowed():
            self.skipTest("mounting a tmpfs in a user namespace is not permitted here")
        with tempfile.TemporaryDirectory() as folder:
            disk = os.path.join(folder, "disk")
            os.makedirs(disk)
            script = write_script(folder, flood(4000, step_ms=10))
            # A little space left: 64 KiB, 48 KiB of it taken. Run in the small disk; the log is
            # copied out before the mount goes with the namespace.
            result = run_shell(folder, f'unshare -Urm bash -c \'mount -t tmpfs -o size=64k tmpfs {disk} && cd {disk} && '
                                       f'head -c 49152 /dev/zero > filler; "$REPLAY" {script}; rc=$?; '
                                       f'cp MidiTraffic.log ../small.log; exit $rc\'')
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            lines = whole_log_lines(self, os.path.join(folder, "small.log"))
            self.assertGreater(len(lines), 10, "the lines that fit are kept")
            self.assertEqual(result.stderr.count("could not write to the traffic log"), 1, result.stderr[-2000:])

            # A chosen log on a full disk, in a run shorter than the log's first second.
            os.makedirs(self.config(folder), exist_ok=True)
            with open(os.path.join(self.config(folder), "settings.xml"), "w", encoding="utf-8") as f:
                f.write(f'<CorvaneSettings customLogFilePath="{disk}/traffic.log"/>')
            script = write_script(folder, 'device "Keys" k1\n0 "Keys" 90 3C 64\n')
            result = run_shell(folder, f'unshare -Urm bash -c \'mount -t tmpfs -o size=64k tmpfs {disk} && '
                                       f'(head -c 1048576 /dev/zero > {disk}/filler 2>/dev/null; true) && "$REPLAY" {script}\'')
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            self.assertEqual(result.stderr.count(f"{disk}/traffic.log"), 1, result.stderr[-2000:])

    def test_the_background_override_and_the_own_colours_survive_a_restart(self):
        grid = '"Midi Routing To Display Menu"'
        first = "\n".join(["0 menu 3", f'100 click {grid} "New Window"',
                           f'200 set {grid} "A Red" 255', f'210 set {grid} "A Green" 0', f'220 set {grid} "A Blue" 0',
                           f'230 click {grid} "A Apply"', f'300 set {grid} "Enable Background Color Override Mode" on',
                           f'310 click {grid} "Apply Override"', '500 snapshot first.png "A"', "600 close"]) + "\n"
        second = "\n".join(["0 menu 3", '300 snapshot on.png "A"',
                            f'400 set {grid} "Enable Background Color Override Mode" off',
                            f'410 click {grid} "Apply Override"', '700 snapshot off.png "A"']) + "\n"

        def red_share(path):
            width, height, rows = read_png(path)
            return count_pixels(rows, (0, 0, width, height), lambda p: p[0] > 200 and p[1] < 40 and p[2] < 40) / (width * height)

        with tempfile.TemporaryDirectory() as folder:
            result = run_replay(folder, first)
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            self.assertLess(red_share(os.path.join(folder, "first.png")), 0.1, "the override shows the main colour")
            with open(os.path.join(self.config(folder), "DisplaySettings.xml"), encoding="utf-8") as f:
                self.assertRegex(f.read(), r'<BackgroundOverride enabled="1">\s*<Window name="A" backgroundColor="ffff0000"')

            result = run_replay(folder, second)
            self.assertEqual(result.returncode, 0, result.stderr[-2000:])
            self.assertLess(red_share(os.path.join(folder, "on.png")), 0.1, "still overridden after the restart")
            self.assertGreater(red_share(os.path.join(folder, "off.png")), 0.5, "A's own red comes back")


if __name__ == "__main__":
    REPLAY = sys.argv.pop(1)
    unittest.main(verbosity=2)
