#!/usr/bin/env python3
"""Whether pairs of ELF object files hold the same bytes in every section the program loads.

    same_object_bytes.py <objects...> -- <objects...>

Pairs the n-th object before "--" with the n-th after it and compares the contents of their
sections of code and data (SHT_PROGBITS, allocated: .text*, .rodata*, .data*, ...), by name. Debug
information, notes and relocations are left out: they name the source file, which differs. Prints
each difference and exits 1 when there is one, 2 when a file is not a 64-bit little-endian ELF
object or the lists differ in length.
"""

import struct
import sys

SHT_PROGBITS = 1
SHF_ALLOC = 2


def loaded_sections(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 64 or data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        raise ValueError(f"{path}: not a 64-bit little-endian ELF file")
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)
    if shoff == 0 or shentsize < 64 or shoff + shnum * shentsize > len(data) or shstrndx >= shnum:
        raise ValueError(f"{path}: bad section table")
    headers = []
    for i in range(shnum):
        name, kind, flags, _, offset, size = struct.unpack_from("<IIQQQQ", data, shoff + i * shentsize)
        headers.append((name, kind, flags, offset, size))
    names_offset, names_size = headers[shstrndx][3], headers[shstrndx][4]
    names = data[names_offset:names_offset + names_size]
    sections = {}
    for name, kind, flags, offset, size in headers:
        if kind != SHT_PROGBITS or not flags & SHF_ALLOC:
            continue
        end = names.find(b"\0", name)
        label = names[name:end].decode("ascii", "replace")
        if offset + size > len(data):
            raise ValueError(f"{path}: section {label} runs past the file")
        sections.setdefault(label, []).append(data[offset:offset + size])
    return sections


def main(argv):
    if "--" not in argv:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    split = argv.index("--")
    left, right = argv[1:split], argv[split + 1:]
    if len(left) != len(right) or not left:
        print(f"same_object_bytes.py: {len(left)} objects against {len(right)}", file=sys.stderr)
        return 2
    different = 0
    for a, b in zip(left, right):
        try:
            sa, sb = loaded_sections(a), loaded_sections(b)
        except (OSError, ValueError) as e:
            print(f"same_object_bytes.py: {e}", file=sys.stderr)
            return 2
        for label in sorted(set(sa) | set(sb)):
            if sa.get(label) != sb.get(label):
                print(f"{a} and {b} differ in {label}")
                different += 1
        if not sa:
            print(f"{a}: no section of code or data")
            different += 1
    if different:
        return 1
    print(f"{len(left)} pairs of objects hold the same bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
