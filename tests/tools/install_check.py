#!/usr/bin/env python3
"""Installs Corvane into a temporary prefix the way a user or a package would, validates the
desktop entry and the AppStream metadata (when the validators are installed), and runs the
installed replay tool on a small script."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CMAKE = None
BUILD = None


class InstallCheck(unittest.TestCase):
    def test_an_installed_corvane_is_complete_valid_and_runs(self):
        with tempfile.TemporaryDirectory() as root:
            prefix = os.path.join(root, "prefix")
            result = subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix], capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)

            app_id = "org.corvane.Corvane"
            expected = ["bin/corvane", "bin/corvane-replay", "include/midi_engine.h",
                        f"share/applications/{app_id}.desktop", f"share/metainfo/{app_id}.metainfo.xml",
                        f"share/icons/hicolor/scalable/apps/{app_id}.svg",
                        f"share/icons/hicolor/256x256/apps/{app_id}.png", "share/man/man1/corvane-replay.1"]
            for path in expected:
                self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)
            libs = [name for _, _, files in os.walk(prefix) for name in files if name.startswith("libmidi_engine.so")]
            self.assertTrue(libs, "the engine library is installed")

            desktop = os.path.join(prefix, "share", "applications", f"{app_id}.desktop")
            with open(desktop, encoding="utf-8") as f:
                self.assertIn("Exec=corvane\n", f.read())
            if shutil.which("desktop-file-validate"):
                result = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            if shutil.which("appstreamcli"):
                result = subprocess.run(["appstreamcli", "validate", "--no-net",
                                         os.path.join(prefix, "share", "metainfo", f"{app_id}.metainfo.xml")],
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

            # The installed tool finds the installed library (not the build's) and plays a script.
            replay = os.path.join(prefix, "bin", "corvane-replay")
            linked = subprocess.run(["ldd", replay], capture_output=True, text=True).stdout
            engine_line = next(line for line in linked.splitlines() if "libmidi_engine" in line)
            self.assertIn(os.path.realpath(prefix), os.path.realpath(engine_line.split("=>")[1].split()[0]))

            work = os.path.join(root, "work")
            os.makedirs(os.path.join(work, "home"))
            with open(os.path.join(work, "s.txt"), "w", encoding="utf-8") as f:
                f.write('device "Keys" k1\n0 "Keys" 90 3C 64\n50 "Keys" 80 3C 00\n')
            env = dict(os.environ, HOME=os.path.join(work, "home"))
            env.pop("XDG_CONFIG_HOME", None)
            env.pop("LD_LIBRARY_PATH", None)
            result = subprocess.run([replay, "s.txt"], cwd=work, env=env, capture_output=True, text=True, timeout=120)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(os.path.join(work, "MidiTraffic.log"), encoding="utf-8") as f:
                lines = f.read().splitlines()
            self.assertEqual(len(lines), 3)
            self.assertIn("Note On: 60 (C4) Vel=100", lines[1])


if __name__ == "__main__":
    CMAKE, BUILD = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(verbosity=2)
