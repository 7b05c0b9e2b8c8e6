#!/usr/bin/env python3
"""Completes a package that wixl wrote with what wixl leaves out (run by build_msi.cmake):

    complete_msi.py MSIINFO MSIBUILD PACKAGE PLATFORM LANGUAGE CODEPAGE [FILE_KEY=PATH]...

- the database's code page (wixl writes 0, the neutral one, even for accented texts) and the
  summary's language (wixl writes 1033 whatever the product's language);
- the version and language of every versioned file, read from its version resource (the
  FILE_KEY=PATH pairs: the File row and the file that went into the package), so that Windows
  Installer applies its rules for versioned files to them;
- a short (8.3) name before every long name of a file, folder or shortcut, which Windows
  Installer uses where long names are off (SHORTFILENAMES, or a volume without long names).

Tables are read with msiinfo and written back whole with msibuild (an .idt file a table)."""
import os
import re
import struct
import subprocess
import sys
import tempfile

RT_VERSION = 16
FIXED_FILE_INFO_SIGNATURE = 0xFEEF04BD


# --- version resources --------------------------------------------------------------------------

def pe_version(path):
    """(file version 'a.b.c.d', resource language) of a PE file, or None without a version."""
    data = open(path, 'rb').read()
    if data[:2] != b'MZ':
        return None
    pe = struct.unpack_from('<I', data, 0x3C)[0]
    if data[pe:pe + 4] != b'PE\0\0':
        return None
    sections_count = struct.unpack_from('<H', data, pe + 6)[0]
    optional_size = struct.unpack_from('<H', data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from('<H', data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    resource_rva = struct.unpack_from('<I', data, directories + 2 * 8)[0]
    if not resource_rva:
        return None
    sections = []
    for index in range(sections_count):
        header = optional + optional_size + 40 * index
        virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from('<IIII', data, header + 8)
        sections.append((virtual_address, max(virtual_size, raw_size), raw_offset))

    def offset_of(rva):
        for address, size, raw in sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError('address outside the sections')

    root = offset_of(resource_rva)

    def entries(directory):
        named, numbered = struct.unpack_from('<HH', data, directory + 12)
        for index in range(named + numbered):
            name, target = struct.unpack_from('<II', data, directory + 16 + 8 * index)
            yield name, target

    for type_id, type_target in entries(root):
        if type_id != RT_VERSION or not type_target & 0x80000000:
            continue
        for _, name_target in entries(root + (type_target & 0x7FFFFFFF)):
            for language, leaf in entries(root + (name_target & 0x7FFFFFFF)):
                data_rva, size = struct.unpack_from('<II', data, root + leaf)
                block = data[offset_of(data_rva):offset_of(data_rva) + size]
                fixed = block.find(struct.pack('<I', FIXED_FILE_INFO_SIGNATURE))
                if fixed < 0:
                    return None
                most, least = struct.unpack_from('<II', block, fixed + 8)
                version = '%d.%d.%d.%d' % (most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF)
                return version, language
    return None


# --- tables -------------------------------------------------------------------------------------

class Package:
    def __init__(self, msiinfo, msibuild, path, work):
        self.msiinfo, self.msibuild, self.path, self.work = msiinfo, msibuild, path, work

    def read(self, table):
        """(the three header lines, rows as lists of fields) of a table."""
        text = subprocess.run([self.msiinfo, 'export', self.path, table], check=True,
                              capture_output=True).stdout.decode('utf-8')
        lines = text.replace('\r\n', '\n').rstrip('\n').split('\n')
        return lines[:3], [line.split('\t') for line in lines[3:]]

    def write(self, table, header, rows):
        idt = os.path.join(self.work, table + '.idt')
        with open(idt, 'w', encoding='utf-8', newline='') as out:
            out.write('\r\n'.join(header + ['\t'.join(row) for row in rows]) + '\r\n')
        self.run('-i', idt)

    def run(self, *arguments):
        subprocess.run([self.msibuild, self.path, *arguments], check=True)

    def summary(self):
        text = subprocess.run([self.msiinfo, 'suminfo', self.path], check=True,
                              capture_output=True).stdout.decode('utf-8')
        return dict(line.split(': ', 1) for line in text.splitlines() if ': ' in line)


# --- short names --------------------------------------------------------------------------------

SHORT_NAME = re.compile(r'^[A-Za-z0-9_\-!#$%&\'()@^`{}~]{1,8}(\.[A-Za-z0-9_\-!#$%&\'()@^`{}~]{1,3})?$')


def short_and_long(name, taken):
    """'SHORT~1.EXT|long name' for a long name (a short one is kept), unique among taken."""
    if '|' in name or SHORT_NAME.match(name) or name in ('.', ''):
        return name
    stem, dot, extension = name.rpartition('.')
    if not dot:
        stem, extension = name, ''
    clean = lambda text: re.sub(r'[^A-Z0-9_\-]', '', text.upper())
    stem, extension = clean(stem) or 'F', clean(extension)[:3]
    for number in range(1, 100000):
        tail = '~%d' % number
        short = stem[:8 - len(tail)] + tail + ('.' + extension if extension else '')
        if short.upper() not in taken:
            taken.add(short.upper())
            return short + '|' + name
    raise ValueError('no short name for ' + name)


def add_short_names(package):
    taken = {}  # folder -> short names in it (upper case)

    def in_folder(folder):
        return taken.setdefault(folder, set())

    # Short names already given, and the 8.3 long names, are taken first.
    directories_header, directories = package.read('Directory')
    files_header, files = package.read('File')
    shortcuts_header, shortcuts = package.read('Shortcut')
    components = {row[0]: row[2] for row in package.read('Component')[1]}
    for row in files:
        in_folder(components[row[1]]).add(row[2].split('|')[0].upper())
    for row in shortcuts:
        in_folder(row[1]).add(row[2].split('|')[0].upper())
    for row in directories:
        in_folder('parent ' + row[1]).add(row[2].split(':')[0].split('|')[0].upper())

    for row in directories:  # DefaultDir: target[:source], each short|long; SourceDir is the root's
        if row[0] == 'TARGETDIR':
            continue
        row[2] = ':'.join(short_and_long(part, in_folder('parent ' + row[1])) for part in row[2].split(':'))
    for row in files:
        row[2] = short_and_long(row[2], in_folder(components[row[1]]))
    for row in shortcuts:
        row[2] = short_and_long(row[2], in_folder(row[1]))
    package.write('Directory', directories_header, directories)
    package.write('File', files_header, files)
    package.write('Shortcut', shortcuts_header, shortcuts)


# --- the steps ----------------------------------------------------------------------------------

def main():
    msiinfo, msibuild, path, platform, language, codepage = sys.argv[1:7]
    versioned = dict(argument.split('=', 1) for argument in sys.argv[7:])
    with tempfile.TemporaryDirectory() as work:
        package = Package(msiinfo, msibuild, path, work)

        # The code page first: the tables written back after it keep their accented texts.
        forced = os.path.join(work, '_ForceCodepage.idt')
        with open(forced, 'w', newline='') as out:
            out.write('\r\n\r\n%s\t_ForceCodepage\r\n' % codepage)
        package.run('-i', forced)

        header, files = package.read('File')
        for row in files:
            if row[0] in versioned:
                found = pe_version(versioned.pop(row[0]))
                if not found:
                    sys.exit('complete_msi.py: no version resource in the file of %s' % row[0])
                row[4], row[5] = found[0], str(found[1])
        if versioned:
            sys.exit('complete_msi.py: no File row ' + ', '.join(versioned))
        package.write('File', header, files)

        add_short_names(package)

        summary = package.summary()
        template = '%s;%s' % ('x64' if platform == 'x64' else 'Intel', language)
        package.run('-s', summary['Subject'], summary['Author'], template, summary['Revision number (UUID)'])


main()
