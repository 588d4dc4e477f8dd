#!/usr/bin/env python3
"""Installs Corvane into a temporary prefix the way a user or a package would, validates the
desktop entry and the AppStream metadata (when the validators are installed), runs the
installed replay tool on a small script, and, when lintian is installed, builds the Debian
package and holds it to lintian without an error or a warning."""

import glob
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
            expected = ["bin/corvane", "bin/corvane-replay", "lib/corvane/libmidi_engine.so.1",
                        f"share/applications/{app_id}.desktop", f"share/metainfo/{app_id}.metainfo.xml",
                        f"share/icons/hicolor/scalable/apps/{app_id}.svg",
                        f"share/icons/hicolor/256x256/apps/{app_id}.png",
                        "share/man/man1/corvane.1.gz", "share/man/man1/corvane-replay.1.gz",
                        "share/doc/corvane/copyright", "share/doc/corvane/changelog.gz",
                        "share/doc/corvane/README.md", "share/doc/corvane/NEWS"]
            for path in expected:
                self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)

            # The engine is Corvane's own: no header, no development link, nothing in lib/ itself.
            installed = sorted(os.path.relpath(os.path.join(folder, name), prefix)
                               for folder, _, files in os.walk(prefix) for name in files)
            self.assertFalse([p for p in installed if p.startswith("include/")], installed)
            self.assertNotIn("lib/corvane/libmidi_engine.so", installed)
            self.assertFalse([p for p in installed if os.path.dirname(p) == "lib"], installed)

            # The manual pages read as manual pages, without a warning from groff.
            for page in ("corvane", "corvane-replay"):
                result = subprocess.run(["man", "--warnings", "-l", "-Tutf8", "-Z",
                                         os.path.join(prefix, "share", "man", "man1", f"{page}.1.gz")],
                                        capture_output=True, text=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
                self.assertEqual((result.returncode, result.stderr), (0, ""), page)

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

            # The installed programs find the installed library (not the build's) through their
            # run path, and the tool plays a script.
            for program in ("corvane", "corvane-replay"):
                linked = subprocess.run(["ldd", os.path.join(prefix, "bin", program)], capture_output=True, text=True,
                                        env={k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}).stdout
                engine_line = next(line for line in linked.splitlines() if "libmidi_engine" in line)
                self.assertEqual(os.path.realpath(engine_line.split("=>")[1].split()[0]),
                                 os.path.realpath(os.path.join(prefix, "lib", "corvane", "libmidi_engine.so.1.0")), program)

            replay = os.path.join(prefix, "bin", "corvane-replay")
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

    @unittest.skipUnless(shutil.which("lintian") and shutil.which("dpkg-deb"), "lintian is not installed (scripts/setup.sh installs it)")
    def test_the_debian_package_passes_lintian(self):
        with tempfile.TemporaryDirectory() as root:
            cpack = os.path.join(os.path.dirname(CMAKE), "cpack")
            result = subprocess.run([cpack, "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", root],
                                    capture_output=True, text=True, timeout=600)
            self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr[-3000:])
            packages = glob.glob(os.path.join(root, "corvane_*.deb"))
            self.assertEqual(len(packages), 1, os.listdir(root))
            package = packages[0]

            listing = subprocess.run(["dpkg-deb", "-c", package], capture_output=True, text=True, check=True).stdout
            paths = [line.split()[5] for line in listing.splitlines()]
            for path in ("./usr/bin/corvane", "./usr/bin/corvane-replay", "./usr/lib/corvane/libmidi_engine.so.1",
                         "./usr/share/doc/corvane/copyright", "./usr/share/doc/corvane/changelog.gz",
                         "./usr/share/man/man1/corvane.1.gz", "./usr/share/man/man1/corvane-replay.1.gz"):
                self.assertIn(path, paths)
            self.assertFalse([p for p in paths if p.startswith("./usr/include")], paths)
            self.assertNotIn("./usr/lib/corvane/libmidi_engine.so", paths)

            # The description as a package manager shows it: no line wider than 80 characters.
            description = subprocess.run(["dpkg-deb", "-f", package, "Description"], capture_output=True, text=True,
                                         check=True).stdout
            self.assertGreater(len(description.splitlines()), 2, description)
            self.assertFalse([line for line in description.splitlines() if len(line) > 80], description)
            scripts = subprocess.run(["dpkg-deb", "--ctrl-tarfile", package], capture_output=True, check=True).stdout
            self.assertNotIn(b"ldconfig", scripts)

            # Every error and warning fails the check; informational tags do not.
            result = subprocess.run(["lintian", "--no-cfg", "--fail-on", "error,warning", package],
                                    capture_output=True, text=True, timeout=600)
            complaints = [line for line in result.stdout.splitlines() if line.startswith(("E:", "W:"))]
            self.assertEqual(complaints, [], result.stdout + result.stderr)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    CMAKE, BUILD = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(verbosity=2)
