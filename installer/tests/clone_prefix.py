#!/usr/bin/env python3
"""Makes a fresh Wine prefix from a pristine template quickly: clone_prefix.py TEMPLATE NEW.

The template's program images (Wine's own DLLs and programs, most of a prefix's size) are shared
by hard links: nothing the tests run rewrites them in place, and whatever an installer puts in
their folders is a new file. Everything else, the registry first, is copied, so that the template
stays as it was made."""
import os
import shutil
import sys

SHARED = ('.dll', '.exe', '.drv', '.sys', '.ocx', '.acm', '.cpl', '.ax', '.tlb', '.ds', '.msstyles')


def copy(source, destination):
    if source.lower().endswith(SHARED):
        os.link(source, destination)
    else:
        shutil.copy2(source, destination)


template, new = sys.argv[1], sys.argv[2]
if os.path.exists(new):
    shutil.rmtree(new)
shutil.copytree(template, new, symlinks=True, copy_function=copy)
