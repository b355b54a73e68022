#!/usr/bin/env python3
"""Checks the application manifest embedded in a Windows program.

Usage: check_manifest.py IMAGE LEVEL

Reads the PE file's resource tree, takes the RT_MANIFEST resource with id 1
(the one Windows reads when it starts the program) and checks that it is
well-formed XML, that its requestedExecutionLevel is LEVEL with uiAccess
false, and that it declares Windows 10/11 among its supported systems, with
no supportedOS id Windows does not know. Exit 0 when all holds, 1 otherwise.
Only the standard library is used, so any Python 3 runs it.
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_MANIFEST = 24
CREATEPROCESS_MANIFEST_RESOURCE_ID = 1
RESOURCE_DIRECTORY_INDEX = 2

# supportedOS ids Windows knows; Windows 10 and 11 share one.
KNOWN_SYSTEMS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Windows Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
REQUIRED_SYSTEM = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"


class ImageError(Exception):
    pass


class PeImage:
    """The few parts of a PE file needed to reach its resources."""

    def __init__(self, data):
        self.data = data
        if self.read(0, 2) != b"MZ":
            raise ImageError("no MZ header")
        pe = self.u32(0x3C)
        if self.read(pe, 4) != b"PE\0\0":
            raise ImageError("no PE signature")
        coff = pe + 4
        section_count = self.u16(coff + 2)
        optional_size = self.u16(coff + 16)
        optional = coff + 20
        magic = self.u16(optional)
        if magic == 0x10B:  # PE32
            directories, directory_count = optional + 96, self.u32(optional + 92)
        elif magic == 0x20B:  # PE32+
            directories, directory_count = optional + 112, self.u32(optional + 108)
        else:
            raise ImageError("unknown optional header magic 0x%x" % magic)
        if directory_count <= RESOURCE_DIRECTORY_INDEX:
            raise ImageError("no resource directory entry")
        entry = directories + 8 * RESOURCE_DIRECTORY_INDEX
        self.resource_rva, self.resource_size = self.u32(entry), self.u32(entry + 4)
        self.sections = []
        table = optional + optional_size
        for i in range(section_count):
            header = table + 40 * i
            virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from(
                "<IIII", self.read(header + 8, 16))
            self.sections.append((virtual_address, max(virtual_size, raw_size), raw_offset, raw_size))

    def read(self, offset, size):
        if offset < 0 or offset + size > len(self.data):
            raise ImageError("read past the end of the file at 0x%x" % offset)
        return self.data[offset:offset + size]

    def u16(self, offset):
        return struct.unpack_from("<H", self.read(offset, 2))[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.read(offset, 4))[0]

    def file_offset(self, rva, size):
        for virtual_address, span, raw_offset, raw_size in self.sections:
            if virtual_address <= rva and rva + size <= virtual_address + min(span, raw_size):
                return raw_offset + (rva - virtual_address)
        raise ImageError("address 0x%x is in no section's file data" % rva)

    def resource_entries(self, directory_offset):
        """(id or None for a named entry, is_directory, offset) of one directory."""
        base = self.file_offset(self.resource_rva, self.resource_size)
        named, numbered = struct.unpack_from("<HH", self.read(base + directory_offset + 12, 4))
        entries = []
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.read(base + directory_offset + 16 + 8 * i, 8))
            entry_id = None if name & 0x80000000 else name
            entries.append((entry_id, bool(target & 0x80000000), target & 0x7FFFFFFF))
        return entries

    def resource(self, type_id, resource_id):
        """Bytes of the first language of a resource, or None when absent."""
        if self.resource_rva == 0 or self.resource_size == 0:
            return None
        base = self.file_offset(self.resource_rva, self.resource_size)
        directory = 0
        for wanted in (type_id, resource_id):
            found = [offset for entry_id, is_directory, offset in self.resource_entries(directory)
                     if entry_id == wanted and is_directory]
            if not found:
                return None
            directory = found[0]
        languages = [(is_directory, offset) for _, is_directory, offset in self.resource_entries(directory)]
        if not languages or languages[0][0]:
            return None
        data_rva, data_size = struct.unpack_from("<II", self.read(base + languages[0][1], 8))
        return self.read(self.file_offset(data_rva, data_size), data_size)


def local_name(tag):
    return tag.rsplit("}", 1)[-1]


def check(image_path, level):
    with open(image_path, "rb") as image_file:
        image = PeImage(image_file.read())
    manifest = image.resource(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID)
    if manifest is None:
        return ["no RT_MANIFEST resource with id 1"]
    try:
        root = ElementTree.fromstring(manifest)
    except ElementTree.ParseError as error:
        return ["the manifest is not well-formed XML: %s" % error]

    problems = []
    if local_name(root.tag) != "assembly":
        problems.append("the manifest's root element is <%s>, not <assembly>" % local_name(root.tag))
    levels = [element for element in root.iter() if local_name(element.tag) == "requestedExecutionLevel"]
    if len(levels) != 1:
        problems.append("%d requestedExecutionLevel elements instead of one" % len(levels))
    else:
        found = levels[0].get("level")
        if found != level:
            problems.append("execution level %r instead of %r" % (found, level))
        if levels[0].get("uiAccess", "false") != "false":
            problems.append("uiAccess is %r" % levels[0].get("uiAccess"))
    systems = [element.get("Id", "").lower() for element in root.iter()
               if local_name(element.tag) == "supportedOS"]
    unknown = [system for system in systems if system not in KNOWN_SYSTEMS]
    if unknown:
        problems.append("unknown supportedOS ids: %s" % ", ".join(unknown))
    if REQUIRED_SYSTEM not in systems:
        problems.append("Windows 10 and 11 are not among the supported systems")
    if not problems:
        print("%s: manifest with execution level %s, supported: %s" % (
            image_path, level, ", ".join(KNOWN_SYSTEMS[system] for system in systems)))
    return problems


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    try:
        problems = check(argv[1], argv[2])
    except (OSError, ImageError, struct.error) as error:
        problems = [str(error)]
    for problem in problems:
        print("%s: %s" % (argv[1], problem))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
