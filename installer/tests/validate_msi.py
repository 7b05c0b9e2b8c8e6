#!/usr/bin/env python3
"""Validation of a Windows Installer package by queries on its tables, the checks of Windows
Installer's own validation (ICE) that matter for these packages, as no ICE runner works here:

    validate_msi.py MSIINFO PACKAGE x86|x64

Prints each problem found and exits 1 if there is one. The ICE that each check stands for is
named beside it."""
import re
import subprocess
import sys

GUID = re.compile(r'^\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}$')
ROOTS_64 = {'ProgramFiles64Folder', 'System64Folder', 'CommonFiles64Folder'}
ROOTS_32 = {'ProgramFilesFolder', 'SystemFolder', 'CommonFilesFolder'}
COMPONENT_64 = 0x100
REGISTRY_KEY_PATH = 0x4
SHORT_NAME = re.compile(r'^[^\\/?|><:*"+,;=\[\] ]{1,8}(\.[^\\/?|><:*"+,;=\[\] .]{1,3})?$')
VERSION = re.compile(r'^\d+\.\d+\.\d+\.\d+$')


class Package:
    def __init__(self, msiinfo, path):
        self.msiinfo, self.path = msiinfo, path
        self.tables = set(self.run('tables').split())

    def run(self, *arguments):
        return subprocess.run([self.msiinfo, *arguments[:1], self.path, *arguments[1:]], check=True,
                              capture_output=True).stdout.decode('utf-8')

    def rows(self, table):
        """The table's rows as dictionaries by column name ('' for a null value)."""
        if table not in self.tables:
            return []
        lines = self.run('export', table).replace('\r\n', '\n').rstrip('\n').split('\n')
        columns = lines[0].split('\t')
        return [dict(zip(columns, line.split('\t') + [''] * len(columns))) for line in lines[3:]]

    def summary(self):
        return dict(line.split(': ', 1) for line in self.run('suminfo').splitlines() if ': ' in line)


def long_names(value):
    return [part.split('|')[-1] for part in value.split(':')]


def check(package, platform):
    problems = []
    problem = problems.append
    properties = {row['Property']: row['Value'] for row in package.rows('Property')}
    directories = {row['Directory']: row for row in package.rows('Directory')}
    components = {row['Component']: row for row in package.rows('Component')}
    files = package.rows('File')
    files_by_key = {row['File']: row for row in files}
    registry = package.rows('Registry')
    registry_by_key = {row['Registry']: row for row in registry}
    summary = package.summary()

    def root_of(directory):
        seen = set()
        while directory in directories and directory not in seen:
            seen.add(directory)
            if directory in ROOTS_64 | ROOTS_32 or directory == 'ProgramMenuFolder':
                return directory
            directory = directories[directory]['Directory_Parent']
        return directory

    def under(directory, root):
        return root_of(directory) == root

    # The product's identity.
    for name in ('ProductCode', 'UpgradeCode'):
        if not GUID.match(properties.get(name, '')):
            problem('%s is not an upper-case GUID in braces: %r' % (name, properties.get(name)))
    for name in ('ProductName', 'Manufacturer', 'ProductVersion'):
        if not properties.get(name):
            problem('no %s' % name)
    if not re.match(r'^\d+\.\d+\.\d+$', properties.get('ProductVersion', '')):
        problem('ProductVersion is not a.b.c: %r' % properties.get('ProductVersion'))
    if properties.get('ALLUSERS') != '1':
        problem('a per-machine package needs ALLUSERS 1, not %r' % properties.get('ALLUSERS'))

    # French: the product's language, the summary's, the database's code page.
    if properties.get('ProductLanguage') != '1036':
        problem('ProductLanguage is %r, not 1036' % properties.get('ProductLanguage'))
    expected_template = ('x64' if platform == 'x64' else 'Intel') + ';1036'
    if summary.get('Template') != expected_template:
        problem('summary template %r, not %r' % (summary.get('Template'), expected_template))
    codepage = package.run('export', '_ForceCodepage').split()
    if not codepage or codepage[0] != '1252':
        problem('database code page %r, not 1252' % (codepage[:1],))
    # A 64-bit package needs installer version 200.
    if int(summary.get('Version', '0').split()[0]) < 200:
        problem('installer version below 200')

    # ICE61: the upgrade's properties are secure, so that they reach the installation's server.
    secure = set(properties.get('SecureCustomProperties', '').split(';'))
    for row in package.rows('Upgrade'):
        if row['ActionProperty'] not in secure or row['ActionProperty'] != row['ActionProperty'].upper():
            problem('upgrade property %s is not a secure public property' % row['ActionProperty'])

    # Components: ICE08 unique ids, their folders, their key paths, ICE21 features, ICE80 the
    # bitness of their folders.
    ids = {}
    featured = {row['Component_'] for row in package.rows('FeatureComponents')}
    for name, row in components.items():
        if not GUID.match(row['ComponentId']):
            problem('component %s: id %r is not an upper-case GUID' % (name, row['ComponentId']))
        elif row['ComponentId'] in ids:
            problem('components %s and %s share their id' % (ids[row['ComponentId']], name))
        ids[row['ComponentId']] = name
        if row['Directory_'] not in directories:
            problem('component %s: no folder %s' % (name, row['Directory_']))
        if name not in featured:
            problem('component %s belongs to no feature' % name)
        attributes = int(row['Attributes'] or 0)
        key = row['KeyPath']
        if not key:
            problem('component %s has no key path' % name)
        elif attributes & REGISTRY_KEY_PATH:
            if registry_by_key.get(key, {}).get('Component_') != name:
                problem('component %s: key path %s is not one of its registry values' % (name, key))
        elif files_by_key.get(key, {}).get('Component_') != name:
            problem('component %s: key path %s is not one of its files' % (name, key))
        root = root_of(row['Directory_'])
        if attributes & COMPONENT_64:
            if platform != 'x64':
                problem('component %s is 64-bit in a 32-bit package' % name)
            if root in ROOTS_32:
                problem('ICE80: 64-bit component %s in the 32-bit folder %s (under %s)'
                        % (name, row['Directory_'], root))
        elif root in ROOTS_64:
            problem('ICE80: 32-bit component %s in the 64-bit folder %s (under %s)'
                    % (name, row['Directory_'], root))

    # Files (ICE03 short names, ICE30 two files at one path, ICE60 versioned files' language, the
    # media's sequence).
    last_sequence = max([int(row['LastSequence']) for row in package.rows('Media')] or [0])
    paths, sequences = {}, set()
    for row in files:
        component = components.get(row['Component_'])
        if not component:
            problem('file %s: no component %s' % (row['File'], row['Component_']))
            continue
        name = row['FileName'].split('|')[-1]
        path = (component['Directory_'], name.lower())
        if path in paths:
            problem('files %s and %s go to the same path' % (paths[path], row['File']))
        paths[path] = row['File']
        sequence = int(row['Sequence'])
        if sequence in sequences or not 1 <= sequence <= last_sequence:
            problem('file %s: sequence %d repeated or beyond the media' % (row['File'], sequence))
        sequences.add(sequence)
        if name.lower().endswith(('.exe', '.dll', '.ocx')):
            if not VERSION.match(row['Version']) or not row['Language']:
                problem('file %s: a program without its version and language (%r, %r)'
                        % (row['File'], row['Version'], row['Language']))

    # ICE03: every long name has its short name.
    names = [('file ' + row['File'], row['FileName']) for row in files]
    names += [('folder ' + key, row['DefaultDir']) for key, row in directories.items() if key != 'TARGETDIR']
    names += [('shortcut ' + row['Shortcut'], row['Name']) for row in package.rows('Shortcut')]
    for what, value in names:
        for part in value.split(':'):
            short = part.split('|')[0]
            if short not in ('.', '') and not SHORT_NAME.match(short):
                problem('%s: %r has no short name' % (what, part))

    # Registry: a value written twice in one view, and values of a missing component.
    written = {}
    for row in registry:
        component = components.get(row['Component_'])
        if not component:
            problem('registry value %s: no component %s' % (row['Registry'], row['Component_']))
            continue
        view = 64 if int(component['Attributes'] or 0) & COMPONENT_64 else 32
        place = (view, row['Root'], row['Key'].lower(), row['Name'].lower())
        if place in written:
            problem('registry values %s and %s write the same value' % (written[place], row['Registry']))
        written[place] = row['Registry']

    # Shortcuts: in the Start menu, to a file of the package, started in a known folder; ICE64:
    # the menu's own folders are removed at uninstallation.
    removed_folders = {row['DirProperty'] for row in package.rows('RemoveFile') if not row['FileName']}
    for row in package.rows('Shortcut'):
        if not under(row['Directory_'], 'ProgramMenuFolder'):
            problem('shortcut %s is not in the Start menu' % row['Shortcut'])
        target = re.match(r'^\[#(.+)\]$', row['Target'])
        if not target or target.group(1) not in files_by_key:
            problem('shortcut %s: target %r is no file of the package' % (row['Shortcut'], row['Target']))
        if row['WkDir'] and row['WkDir'] not in directories:
            problem('shortcut %s: no folder %s' % (row['Shortcut'], row['WkDir']))
    for key in directories:
        if key != 'ProgramMenuFolder' and under(key, 'ProgramMenuFolder') and key not in removed_folders:
            problem('ICE64: the Start menu folder %s is not removed at uninstallation' % key)

    # Custom actions and sequences: each sequenced action exists, each custom action is used.
    actions = {row['Action'] for row in package.rows('CustomAction')}
    sequenced = set()
    for table in ('InstallExecuteSequence', 'InstallUISequence'):
        sequenced |= {row['Action'] for row in package.rows(table)}
    for action in actions - sequenced:
        problem('custom action %s is in no sequence' % action)
    for row in package.rows('DuplicateFile'):
        if files_by_key.get(row['File_'], {}).get('Component_') != row['Component_']:
            problem('duplicate %s: file %s is not of component %s' % (row['FileKey'], row['File_'], row['Component_']))
    if package.rows('DuplicateFile') and not {'DuplicateFiles', 'RemoveDuplicateFiles'} <= sequenced:
        problem('duplicated files without DuplicateFiles and RemoveDuplicateFiles in the sequence')
    return problems


def main():
    msiinfo, path, platform = sys.argv[1:4]
    problems = check(Package(msiinfo, path), platform)
    for text in problems:
        print('FAIL: ' + text)
    print('%s: %d problem(s)' % (path, len(problems)))
    sys.exit(1 if problems else 0)


main()
