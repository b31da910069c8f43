#!/usr/bin/env python3
"""Writes a copy of a C++ source whose narrow string literals hold code-page-949 bytes as escapes.

    cp949_literals.py <source> <output>

The A programs keep narrow literals in their source encoding (UTF-8) and g++ turns them into code
page 949 (-fexec-charset=CP949). A compiler without that option (clang) compiles this copy instead:
every narrow string literal with a character outside ASCII (or a universal character name) is
rewritten with \\x escapes of the character's code-page-949 bytes; wide, char16_t, char32_t and
UTF-8 literals, comments and everything else are copied unchanged. The copy starts with a #line
naming the source, so diagnostics and __FILE__ name the source itself.

Exits 1 with a message naming the place for a character that code page 949 cannot hold, a narrow
character literal outside ASCII, or a literal that does not end.
"""

import os
import re
import sys

HEX_DIGITS = set("0123456789abcdefABCDEF")
SIMPLE_ESCAPES = {"'": 0x27, '"': 0x22, "?": 0x3F, "\\": 0x5C, "a": 7, "b": 8, "f": 12, "n": 10,
                  "r": 13, "t": 9, "v": 11}


VERBATIM_DIRECTIVE = re.compile(r"#[ \t]*(include|include_next|import|error|warning|pragma)\b")


class Failure(Exception):
    pass


def line_of(text, at):
    return text.count("\n", 0, at) + 1


def encode(char, text, at):
    try:
        return char.encode("cp949")
    except UnicodeEncodeError:
        raise Failure(f"line {line_of(text, at)}: U+{ord(char):04X} has no code-page-949 form")


class Literal:
    """The pieces of one narrow literal: source text kept as it is, and bytes written as escapes."""

    def __init__(self):
        self.out = []
        self.converted = False
        self.after_hex = False  # the last thing written was a \x escape

    def keep(self, source):
        if self.after_hex and source[0] in HEX_DIGITS:
            self.out.append('" "')  # a hex digit would run on into the escape: split the literal
        self.out.append(source)
        self.after_hex = source.startswith("\\x")

    def bytes(self, data):
        self.converted = True
        for b in data:
            self.out.append(f"\\x{b:02X}")
        self.after_hex = True


def narrow_body(text, at, quote, literal):
    """Reads a literal's body from `at` (after its opening quote) to its closing quote."""
    n = len(text)
    while True:
        if at >= n or text[at] == "\n":
            raise Failure(f"line {line_of(text, at)}: a literal does not end")
        c = text[at]
        if c == quote:
            return at + 1
        if c == "\\":
            if at + 1 >= n:
                raise Failure(f"line {line_of(text, at)}: a literal does not end")
            e = text[at + 1]
            if e in "uU":
                digits = 4 if e == "u" else 8
                code = text[at + 2:at + 2 + digits]
                if len(code) != digits or not set(code) <= HEX_DIGITS:
                    raise Failure(f"line {line_of(text, at)}: a bad universal character name")
                literal.bytes(encode(chr(int(code, 16)), text, at))
                at += 2 + digits
            elif e == "x":
                end = at + 2
                while end < n and text[end] in HEX_DIGITS:
                    end += 1
                literal.keep(text[at:end])
                at = end
            elif e in "01234567":
                end = at + 1
                while end < n and end < at + 4 and text[end] in "01234567":
                    end += 1
                literal.keep(text[at:end])
                at = end
            else:
                literal.keep(text[at:at + 2])
                at += 2
        elif ord(c) < 0x80:
            literal.keep(c)
            at += 1
        else:
            literal.bytes(encode(c, text, at))
            at += 1


def raw_body(text, at):
    """Reads a raw literal from `at` (after R"): returns its characters and where it ends."""
    open_paren = text.find("(", at)
    if open_paren < 0:
        raise Failure(f"line {line_of(text, at)}: a raw literal does not end")
    delimiter = text[at:open_paren]
    close = text.find(")" + delimiter + '"', open_paren + 1)
    if close < 0:
        raise Failure(f"line {line_of(text, at)}: a raw literal does not end")
    return text[open_paren + 1:close], close + len(delimiter) + 2


def escaped_raw(body, text, at):
    literal = Literal()
    for c in body:
        if ord(c) >= 0x80:
            literal.bytes(encode(c, text, at))
        elif c in SIMPLE_ESCAPES and c not in "'?":
            literal.keep("\\" + {'"': '"', "\\": "\\"}.get(c, c))
        elif c == "\n":
            literal.keep("\\n")
        elif c == "\t":
            literal.keep("\\t")
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            literal.keep(f"\\{ord(c):03o}")
        else:
            literal.keep(c)
    return literal


def convert(text):
    out = []
    n = len(text)
    at = 0
    while at < n:
        c = text[at]
        if text.startswith("//", at):
            end = text.find("\n", at)
            end = n if end < 0 else end
            out.append(text[at:end])
            at = end
        elif text.startswith("/*", at):
            end = text.find("*/", at + 2)
            end = n if end < 0 else end + 2
            out.append(text[at:end])
            at = end
        elif c == "#" and not text[text.rfind("\n", 0, at) + 1:at].strip() and VERBATIM_DIRECTIVE.match(text, at):
            # An #include's name is no literal, nor is an #error's text: copied to the line's end.
            end = text.find("\n", at)
            end = n if end < 0 else end
            out.append(text[at:end])
            at = end
        elif c.isalpha() or c == "_":
            end = at
            while end < n and (text[end].isalnum() or text[end] == "_"):
                end += 1
            word = text[at:end]
            if end < n and text[end] in "\"'" and word in ("L", "u", "U", "u8"):
                quote = text[end]
                close = narrow_body(text, end + 1, quote, Literal())
                out.append(text[at:close])
                at = close
            elif end < n and text[end] == '"' and word in ("LR", "uR", "UR", "u8R"):
                _, close = raw_body(text, end + 1)
                out.append(text[at:close])
                at = close
            elif end < n and text[end] == '"' and word == "R":
                body, close = raw_body(text, end + 1)
                literal = escaped_raw(body, text, at)
                out.append('"' + "".join(literal.out) + '"' if literal.converted else text[at:close])
                at = close
            else:
                out.append(word)
                at = end
        elif c.isdigit():
            end = at + 1
            while end < n and (text[end].isalnum() or text[end] in "_.'"):  # digit separators
                end += 1
            out.append(text[at:end])
            at = end
        elif c in "\"'":
            literal = Literal()
            close = narrow_body(text, at + 1, c, literal)
            if literal.converted and c == "'":
                raise Failure(f"line {line_of(text, at)}: a narrow character literal outside ASCII")
            out.append(c + "".join(literal.out) + c if literal.converted else text[at:close])
            at = close
        else:
            out.append(c)
            at += 1
    return "".join(out)


def main(argv):
    if len(argv) != 3:
        print("usage: cp949_literals.py <source> <output>", file=sys.stderr)
        return 2
    source, output = argv[1], argv[2]
    try:
        with open(source, encoding="utf-8") as f:
            text = f.read()
    except (OSError, UnicodeDecodeError) as e:
        print(f"cp949_literals.py: cannot read {source} as UTF-8: {e}", file=sys.stderr)
        return 1
    try:
        converted = convert(text)
    except Failure as e:
        print(f"{source}: {e}", file=sys.stderr)
        return 1
    quoted = source.replace("\\", "\\\\").replace('"', '\\"')
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output, "w", encoding="utf-8", newline="") as f:
        f.write(f'#line 1 "{quoted}"\n' + converted)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
