#!/usr/bin/env python3
"""Writes what a Wine prefix holds as sorted text lines, for comparing two states of a prefix:

    prefix_snapshot.py PREFIX OUTPUT [--classes | --files]

The registry comes from the prefix's own files (system.reg: HKLM, user.reg: HKCU, userdef.reg:
HKU\\.DEFAULT), read after the prefix's wineserver has ended and saved them: one line per key and
one per value, without the times at which keys were last written. The files are those of drive_c
with their sizes and modification times. With --classes, only the COM classes' registry is
written (HKLM\\Software\\Classes in both views, without the installer's own records under
Installer): what registering a server writes. With --files, only the files, without their times.

Left out, being no program's but Wine's or Windows Installer's own: the description of the
display hardware, which Wine rewrites (with the time) whenever its desktop starts on a display,
and the empty keys and folder that Windows Installer makes at its first installation, for its
records of products (their records themselves are kept)."""
import os
import re
import sys

HIVES = (('system.reg', 'HKLM'), ('user.reg', 'HKCU'), ('userdef.reg', 'HKU\\.DEFAULT'))
CLASSES = re.compile(r'^HKLM\\Software\\(Wow6432Node\\)?Classes(\\|$)', re.IGNORECASE)
DISPLAY_HARDWARE = re.compile(
    r'^HKLM\\System\\CurrentControlSet\\(Control\\Class\\\{4D36E968-E325-11CE-BFC1-08002BE10318\}|Enum\\DISPLAY)(\\|\t|$)',
    re.IGNORECASE)
INSTALLER_BOOKKEEPING = re.compile(
    r'^HKLM\\Software\\(Wow6432Node\\)?(Classes|Microsoft\\Windows\\CurrentVersion)\\Installer(\\|$)',
    re.IGNORECASE)
INSTALLER_FOLDER = 'D windows/Installer'  # when empty
INSTALLER_RECORDS = re.compile(r'^HKLM\\Software\\(Wow6432Node\\)?Classes\\Installer(\\|$)', re.IGNORECASE)


def registry_lines(path, hive):
    lines, key, pending = [], None, ''
    with open(path, encoding='utf-8', errors='surrogateescape') as registry:
        for raw in registry:
            line = pending + raw.rstrip('\n')
            if line.endswith('\\') and not line.startswith('['):  # a value continued on the next line
                pending = line[:-1]
                continue
            pending = ''
            header = re.match(r'^\[(.*)\](?: \d+)?$', line)
            if header:
                key = hive + '\\' + header.group(1).replace('\\\\', '\\')
                lines.append(key)
            elif key is not None and line and not line.startswith('#time='):
                lines.append(key + '\t' + line)
    return lines


def without_noise(lines):
    lines = [line for line in lines if not DISPLAY_HARDWARE.match(line)]
    holding = set()  # keys with a value or a subkey
    for line in lines:
        if '\t' in line:
            holding.add(line.split('\t', 1)[0])
        else:
            holding.add(line.rsplit('\\', 1)[0])
    return [line for line in lines
            if '\t' in line or line in holding or not INSTALLER_BOOKKEEPING.match(line)]


def file_lines(root, times=True):
    lines = []
    for folder, directories, files in os.walk(root):
        for name in directories + files:
            path = os.path.join(folder, name)
            shown = os.path.relpath(path, root)
            if os.path.islink(path):
                lines.append('L ' + shown + ' -> ' + os.readlink(path))
            elif os.path.isdir(path):
                lines.append('D ' + shown)
            else:
                status = os.stat(path)
                lines.append('F %s %d' % (shown, status.st_size) + (' %d' % status.st_mtime_ns if times else ''))
    return lines


def main():
    prefix, output = sys.argv[1], sys.argv[2]
    classes_only, files_only = '--classes' in sys.argv[3:], '--files' in sys.argv[3:]
    lines = []
    for file_name, hive in HIVES if not files_only else ():
        path = os.path.join(prefix, file_name)
        if os.path.exists(path):
            lines += registry_lines(path, hive)
    lines = without_noise(lines)
    if classes_only:
        lines = [line for line in lines
                 if CLASSES.match(line) and not INSTALLER_RECORDS.match(line)]
    else:
        files = file_lines(os.path.join(prefix, 'drive_c'), times=not files_only)
        if not any(line.split(' ', 1)[1].startswith('windows/Installer/') for line in files):
            files = [line for line in files if line != INSTALLER_FOLDER]
        lines += files
    with open(output, 'w', encoding='utf-8', errors='surrogateescape') as out:
        out.write('\n'.join(sorted(lines)) + '\n')


main()
