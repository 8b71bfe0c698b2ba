"""A unittest case with a scratch directory of its own, removed after each
test, and short ways to write and read its files.

Scripts find this module relative to their own path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
"""
import os
import tempfile
import unittest


class Workdir(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        """Writes data (bytes, or a text) into the file name."""
        mode = "wb" if isinstance(data, bytes) else "w"
        with open(self.path(name), mode) as f:
            f.write(data)

    def read(self, name, mode="r"):
        with open(self.path(name), mode) as f:
            return f.read()
