"""The Python module over the COM runtime, driving the assembler library of the build tree by
member names, against a registry of the test's own."""

import os
import subprocess
import tempfile
import unittest

_work = tempfile.TemporaryDirectory(prefix="brisel-python-")
os.environ["COM_REGISTRY"] = os.path.join(_work.name, "registry")
# No display: the library compiles without its windows, which would wait for a click.
for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
    os.environ.pop(name, None)
subprocess.run([os.environ["COM_REGSVR"], os.environ["BRISEL_SERVER"]], check=True,
               stdout=subprocess.DEVNULL)

import brisel_com  # noqa: E402  (the registry must be chosen first)


class Dispatch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = brisel_com.Session().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def setUp(self):
        self.assembler = brisel_com.Dispatch("Morlax.Ассемблер")

    def tearDown(self):
        self.assembler.release()

    def test_properties_read_back_what_was_written(self):
        cases = ["", "mov ax,bx", "Ассемблер «кавычки»", "emoji \U0001F600 and a \0 inside",
                 "x" * 5000]
        for text in cases:
            with self.subTest(text=text[:20]):
                self.assembler.Код = text
                self.assembler.FileName = text
                self.assertEqual(self.assembler.Код, text)
                self.assertEqual(self.assembler.FileName, text)

    def test_a_compile_writes_the_program(self):
        output = os.path.join(_work.name, "exit.com")
        self.assembler.Код = "org     $0100\r\nmov     ax,$4C00\r\nint     $21\r\n"
        self.assembler.FileName = output
        self.assertIsNone(self.assembler.Компилировать())
        with open(output, "rb") as f:
            self.assertEqual(f.read(), bytes([0xB8, 0x00, 0x4C, 0xCD, 0x21]))

    def test_a_failed_compile_leaves_no_file(self):
        output = os.path.join(_work.name, "bad.com")
        self.assembler.Код = "foo ax\r\n"
        self.assembler.FileName = output
        self.assembler.Компилировать()
        self.assertFalse(os.path.exists(output))

    def test_an_unknown_member_is_an_attribute_error(self):
        with self.assertRaises(AttributeError):
            self.assembler.Compile()
        with self.assertRaises(AttributeError):
            self.assembler.Unknown = "x"

    def test_a_value_of_the_wrong_type_is_refused_by_the_object(self):
        with self.assertRaises(brisel_com.ComError) as caught:
            self.assembler.Код = 5
        self.assertEqual(caught.exception.status, 0x80020005)  # DISP_E_TYPEMISMATCH

    def test_an_unknown_prog_id_is_named(self):
        with self.assertRaises(brisel_com.ComError) as caught:
            brisel_com.Dispatch("Morlax.Nothing")
        self.assertEqual(caught.exception.status, 0x800401F3)  # CO_E_CLASSSTRING
        self.assertIn("Morlax.Nothing", str(caught.exception))


if __name__ == "__main__":
    unittest.main()
