#!/usr/bin/env python3
"""Checks the Windows executable without running it: x86-64, windowed subsystem, only
system DLLs (so it runs standalone), and its resources: icon group 1 with the seven
32-bit sizes, the version record and the application manifest.

Usage: check_executable.py Zelvora_v1.0_x64.exe
The PE header facts come from the cross toolchain's objdump; the resources are read here.
"""

import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
VERSION_STRINGS = {
    "FileVersion": "1.0.0.0",
    "ProductVersion": "1.0",
    "ProductName": "Zelvora",
    "FileDescription": "Zelvora Field Distribution & Accounting",
    "InternalName": "Zelvora",
    "OriginalFilename": "Zelvora_v1.0_x64.exe",
}
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
}
SYSTEM_DLLS = {"advapi32.dll", "kernel32.dll", "msvcrt.dll", "mswsock.dll", "ole32.dll",
               "shell32.dll", "user32.dll", "ws2_32.dll"}

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def header_facts(path):
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], check=True,
                          capture_output=True, text=True).stdout
    lines = [line.strip() for line in dump.splitlines()]
    magic = next((l for l in lines if l.startswith("Magic")), "")
    subsystem = next((l for l in lines if l.startswith("Subsystem")), "")
    dlls = {l.split(":", 1)[1].strip().lower() for l in lines if l.startswith("DLL Name:")}
    check("(PE32+)" in magic, "64-bit executable (" + magic + ")")
    check("(Windows GUI)" in subsystem, "windowed subsystem (" + subsystem + ")")
    check(dlls <= SYSTEM_DLLS, "imports only system DLLs: " + ", ".join(sorted(dlls)))


def resources(data):
    """{(type, id): bytes} of the first language of every resource."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<HxxxxxxxxxxxxH", data, pe + 6)
    optional = pe + 24
    rva, _ = struct.unpack_from("<II", data, optional + 112 + 2 * 8)
    if rva == 0:
        return {}
    table = optional + optional_size
    spans = []
    for i in range(sections):
        vsize, vaddr, raw_size, raw_ptr = struct.unpack_from("<IIII", data, table + i * 40 + 8)
        spans.append((vaddr, max(vsize, raw_size), raw_ptr))

    def offset(address):
        for vaddr, size, raw_ptr in spans:
            if vaddr <= address < vaddr + size:
                return raw_ptr + address - vaddr
        raise ValueError("address outside the sections")

    root = offset(rva)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", data, root + directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, root + directory + 16 + i * 8)
            yield name, target

    found = {}
    for type_id, type_dir in entries(0):
        for res_id, lang_dir in entries(type_dir & 0x7FFFFFFF):
            _, leaf = next(entries(lang_dir & 0x7FFFFFFF))
            data_rva, size = struct.unpack_from("<II", data, root + leaf)
            found[(type_id, res_id)] = data[offset(data_rva):offset(data_rva) + size]
    return found


def icon_image_size(image):
    if image[:8] == b"\x89PNG\r\n\x1a\n":
        width, height, depth, colour = struct.unpack_from(">IIBB", image, 16)
        return width, height, 32 if (depth, colour) == (8, 6) else 0
    _, width, height, _, bits = struct.unpack_from("<IiiHH", image, 0)
    return width, height // 2, bits


def check_icons(found):
    group = found.get((RT_GROUP_ICON, 1))
    check(group is not None, "icon group 1")
    if group is None:
        return
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    sizes = []
    for i in range(count):
        width, height, _, _, _, bits, _, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + i * 14)
        width, height = width or 256, height or 256
        image = found.get((RT_ICON, icon_id), b"")
        sizes.append(width)
        check(width == height and bits == 32 and icon_image_size(image) == (width, height, 32),
              f"icon {width}x{height}: 32-bit image of that size")
    check(kind == 1 and sorted(sizes) == ICON_SIZES, "icon sizes " + str(sorted(sizes)))


def version_strings(block):
    """Key and text of every String entry below the version record."""
    out = {}

    def walk(at, end):
        while at + 6 <= end:
            length, value_length, kind = struct.unpack_from("<HHH", block, at)
            if length == 0:
                return
            key_end = at + 6
            while block[key_end:key_end + 2] != b"\x00\x00":
                key_end += 2
            key = block[at + 6:key_end].decode("utf-16-le")
            value_at = (key_end + 2 + 3) & ~3
            if kind == 1 and value_length:
                text = block[value_at:value_at + value_length * 2].decode("utf-16-le")
                out[key] = text.rstrip("\x00")
                children = end
            else:
                children = (value_at + value_length + 3) & ~3
            walk(children, at + length)
            at = (at + length + 3) & ~3

    walk(0, len(block))
    return out


def check_version(found):
    block = found.get((RT_VERSION, 1), b"")
    check(bool(block), "version record")
    fixed = block.find(struct.pack("<I", 0xFEEF04BD))
    if fixed >= 0:
        file_ms, file_ls = struct.unpack_from("<II", block, fixed + 8)
        check((file_ms, file_ls) == (0x00010000, 0), "fixed file version 1.0.0.0")
    strings = version_strings(block)
    for key, text in VERSION_STRINGS.items():
        check(strings.get(key) == text, f"version {key} = {text!r} (found {strings.get(key)!r})")


def check_manifest(found):
    text = found.get((RT_MANIFEST, 1), b"")
    check(bool(text), "manifest 1")
    if not text:
        return
    xml = ET.fromstring(text)
    asm1, asm3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
    identity = xml.find(asm1 + "assemblyIdentity")
    check(identity is not None and identity.get("name") == "Zelvora.Desktop"
          and identity.get("version") == "1.0.0.0"
          and identity.get("processorArchitecture") == "amd64", "manifest identity")
    level = xml.find(f".//{asm3}requestedExecutionLevel")
    check(level is not None and level.get("level") == "asInvoker"
          and level.get("uiAccess") == "false", "asInvoker without UI access")
    systems = {e.get("Id") for e in xml.iter("{urn:schemas-microsoft-com:compatibility.v1}supportedOS")}
    check(systems == SUPPORTED_OS, "supported systems 7, 8, 8.1, 10/11")
    aware = xml.find(".//{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware")
    awareness = xml.find(".//{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness")
    check(aware is not None and aware.text == "true/pm", "dpiAware true/pm")
    check(awareness is not None and awareness.text == "PerMonitorV2", "dpiAwareness PerMonitorV2")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_executable.py EXE")
    path = sys.argv[1]
    header_facts(path)
    with open(path, "rb") as exe:
        found = resources(exe.read())
    check_icons(found)
    check_version(found)
    check_manifest(found)
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main()
