#!/usr/bin/env python3
"""Puts the page together from the shell, the Emscripten glue, the wasm,
images.dat and the icon: one self-contained page (everything inlined,
base64), and a folder of split files for a web server (the page, its
script, the wasm and images.dat side by side). Both carry the icon in the
page itself, so a browser asks the server for nothing else."""

import argparse
import base64
import html
import os
import shutil
import subprocess
import sys
import tempfile
import zlib


def compressed(path, data, zopfli):
    """data, the bytes of the file at path, in zlib's format, packed by
    zopfli (checked by unpacking)."""
    packed = subprocess.run([zopfli, '--zlib', '-c', path], check=True, stdout=subprocess.PIPE).stdout
    if zlib.decompress(packed) != data:
        sys.exit('build_page: zopfli did not pack the bytes it was given')
    return packed


def blob_element(element_id, data, inline, path=None, zopfli=None):
    """A <script> element that carries a blob's size and CRC-32 and, in the
    single-file page, its bytes compressed (zlib) in base64: base64 of the
    bytes themselves would hide their repeats from the server's
    compression, base64 of compressed bytes costs it nothing."""
    attributes = 'id="%s" type="application/octet-stream" data-bytes="%d" data-crc32="%08x"' % (
        element_id, len(data), zlib.crc32(data) & 0xFFFFFFFF)
    body = base64.b64encode(compressed(path, data, zopfli)).decode('ascii') if inline else ''
    return '<script %s>%s</script>' % (attributes, body)


def without_comments(shell):
    """The shell without its indentation, its empty lines and its lines of
    script comments, which the page does not need: the page's first bytes
    are its guard, which checks the rest."""
    lines = (line.strip() for line in shell.splitlines())
    return '\n'.join(line for line in lines if line and not line.startswith('//')) + '\n'


def write_atomically(path, text):
    folder = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(dir=folder, prefix='.page-')
    try:
        mask = os.umask(0)
        os.umask(mask)
        os.fchmod(fd, 0o666 & ~mask)
        with os.fdopen(fd, 'w', encoding='utf-8') as out:
            out.write(text)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def page(shell, icon, blobs, script):
    for marker in ('@ICON@', '@BLOBS@', '@SCRIPT@'):
        if shell.count(marker) != 1:
            sys.exit('build_page: the shell must hold %s once' % marker)
    # The end of the page is what the page's first script looks for to know
    # that it arrived whole.
    if shell.count('id="page-end"') != 1 or shell.index('@SCRIPT@') > shell.index('id="page-end"'):
        sys.exit('build_page: the shell must end with its page-end marker, after the script')
    icon_url = 'data:image/png;base64,' + base64.b64encode(icon).decode('ascii')
    return (shell.replace('@ICON@', icon_url).replace('@BLOBS@', '\n'.join(blobs))
            .replace('@SCRIPT@', script))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--shell', required=True)
    parser.add_argument('--glue', required=True, help='the Emscripten JavaScript output')
    parser.add_argument('--wasm', required=True)
    parser.add_argument('--data', required=True, help='images.dat')
    parser.add_argument('--icon', required=True, help='the icon, a PNG')
    parser.add_argument('--single', required=True, help='the self-contained page to write')
    parser.add_argument('--zopfli', required=True, help='the zopfli program')
    parser.add_argument('--site', required=True,
                        help='folder of the split files (holds the glue and the wasm already)')
    args = parser.parse_args()

    with open(args.shell, encoding='utf-8') as f:
        shell = without_comments(f.read())
    with open(args.glue, encoding='utf-8') as f:
        glue = f.read()
    with open(args.wasm, 'rb') as f:
        wasm = f.read()
    with open(args.data, 'rb') as f:
        data = f.read()
    with open(args.icon, 'rb') as f:
        icon = f.read()
    if not icon.startswith(b'\x89PNG\r\n\x1a\n'):
        sys.exit('build_page: %s is not a PNG' % args.icon)
    if '</script' in glue.lower():
        sys.exit('build_page: the script holds "</script" and cannot be inlined')

    single = page(shell, icon,
                  [blob_element('intro-wasm', wasm, True, args.wasm, args.zopfli),
                   blob_element('images-dat', data, True, args.data, args.zopfli)],
                  '<script id="intro-program">\n%s\n</script>' % glue)
    write_atomically(args.single, single)

    script_name = os.path.basename(args.glue)
    site = page(shell, icon,
                [blob_element('intro-wasm', wasm, False), blob_element('images-dat', data, False)],
                '<script id="intro-program" src="%s"></script>' % html.escape(script_name))
    write_atomically(os.path.join(args.site, 'intro.html'), site)
    shutil.copyfile(args.data, os.path.join(args.site, 'images.dat'))


if __name__ == '__main__':
    main()
